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
// case, and "/" and "\" both separate. Text without a drive letter is a local
// path as it stands.
std::filesystem::path native_path(std::string_view text);

// The way back, only for folders that a chooser hands the program: a path
// inside the C: root comes back as "C:/" and the rest with "/", as the Windows
// chooser gives it; any other path stays as it is.
std::string path_text_from_native(const std::filesystem::path& native);

// The text of a file in a folder: folder and name with one separator between.
std::string join(std::string_view folder, std::string_view name);

}  // namespace platform
