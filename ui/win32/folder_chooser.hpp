#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ui::win32 {

// The system's folder picker, owned by owner, opening in folder with prompt as
// its title. Only existing folders can be chosen unless allow_new is set; then
// a typed name of a folder that does not exist yet comes back as well. The path
// comes back as the picker gives it, except for a typed name that the picker
// would turn into another one (it takes '"' for quoting), which comes back as
// typed; nothing on cancel.
std::optional<std::string> choose_folder(HWND owner, const std::string& folder,
                                         const std::string& prompt, bool allow_new);

}  // namespace ui::win32
