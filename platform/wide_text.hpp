#pragma once

#include <string>
#include <string_view>

namespace platform {

// The program's text is UTF-8 throughout; the Win32 API speaks UTF-16. These
// two are the only crossing, so that a folder named "Ferien in Zürich" or
// "写真" reaches the system unchanged, whatever the ANSI code page.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace platform
