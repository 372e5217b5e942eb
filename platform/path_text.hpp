#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The program speaks Windows path text ("c:/velcon/games/Lumetra.gamedef",
// "C:\"), and only this layer turns it into a file on disk. On Linux the
// drives map as Wine maps them, so the tool serves a game that runs under Wine:
// "C:" is $WINEPREFIX/drive_c ($HOME/.wine/drive_c without WINEPREFIX), any
// other letter X: is $WINEPREFIX/dosdevices/x:. The letter may be of either
// case, and "/" and "\" both separate. Below the drive, a name that does not
// exist with its exact case is the one entry of its folder that matches it
// without regard to case, as Wine finds it. Text without a drive letter is a
// local path as it stands.
std::filesystem::path native_path(std::string_view text);

// The way back, only for folders that a chooser hands the program: the folder
// comes back with the drive whose root is the longest leading part of it, as
// "X:/" and the rest with "/" (as winepath would name it; Wine's own z: link
// to "/" reaches everything). A folder that no drive reaches stays as it is.
std::string path_text_from_native(const std::filesystem::path& native);

// Whether the game, a Windows program, can reach the folder that text names.
// On Linux only a path on one of the prefix's drives can, and only through
// names that Windows can hold: a local path that no drive reaches, or a name
// with a character Windows keeps for itself (< > : " | ? * or a control
// character), a dot or blank at its end, or a device name such as CON or
// LPT1.txt, cannot go into the game's files. On Windows the same names are
// refused before the system would make something else of them (it drops a
// dot or blank at the end, and opens a device for CON).
bool game_can_reach(std::string_view text);

// The text of a file in a folder: folder and name with one separator between.
std::string join(std::string_view folder, std::string_view name);

}  // namespace platform
