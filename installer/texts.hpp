#pragma once

// The fixed paths, limits and texts of a run, all compiled in.
namespace installer {

inline constexpr const char* kProgramTitle = "Vantrel for Lumetra 0.4";
inline constexpr int kMainWidth = 800;
inline constexpr int kMainHeight = 600;

inline constexpr const char* kGameDefinitionFile = "c:/velcon/games/Lumetra.gamedef";
inline constexpr const char* kGameLibrary = "c:/velcon/games/gamedll.dll";
inline constexpr const char* kDefaultBaseFolder = "C:\\";

inline constexpr const char* kGameMissingQuestion =
    "Lumetra not installed on this computer!\n Continue?";
inline constexpr const char* kSourcePrompt = "Please select which set of pictures to install";
inline constexpr const char* kNoGoodFiles = "NO GOOD FILES FOUND!";

}  // namespace installer
