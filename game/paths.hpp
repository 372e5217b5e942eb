#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Where the game and its pictures are, as Windows path text (the platform
// layer finds them on disk, through the Wine prefix on Linux).
namespace game {

inline constexpr const char* kDefinitionFile = "c:/velcon/games/Lumetra.gamedef";
inline constexpr const char* kLibrary = "c:/velcon/games/gamedll.dll";
// The suite's own folder, whose pictures are the games' own.
inline constexpr const char* kSuiteFolder = "c:/velcon/games";
// The root of the game's extra picture folders, and the same as the folder
// chooser is given it.
inline constexpr const char* kPictureRoot = "c:/ExtraImages";
inline constexpr const char* kPictureRootAsFolder = "c:\\ExtraImages";

// The folders that hold the game's pictures already: the root of the picture
// folders, the suite's own folder, and every folder the game definition file
// lists (at most kMostListedFolders of them), so that a survey passes them
// over.
inline constexpr std::size_t kMostListedFolders = 1000;
std::vector<std::string> picture_folders();

}  // namespace game
