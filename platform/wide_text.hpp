#pragma once

#include <string>
#include <string_view>

namespace platform {

// The program's text is UTF-8 throughout; the Win32 API speaks UTF-16. These
// two are the only crossing, so that a folder named "Ferien in Zürich" or
// "写真" reaches the system unchanged, whatever the ANSI code page.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// A path of the program's as the file layer hands it to the system: whole
// ("/" made "\", "." and ".." gone, as Windows would make it) and in the form
// that lifts Windows' limit of 260 characters ("\\?\C:\...",
// "\\?\UNC\server\share\..."). A path in that form already, or a device's
// ("\\.\"), is taken as it is.
std::wstring system_path(std::string_view path);
// How much of a path in that form is its root: "\\?\C:\" or
// "\\?\UNC\server\share\"; 0 for any other path.
std::size_t root_length(std::wstring_view path);

}  // namespace platform
