/*
 * Takes the arguments from the system's wide command line, not from argv, and converts each with
 * narrow.
 */
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include "platform/program_arguments.hpp"
#include "platform/wide_text.hpp"

namespace platform {

std::vector<std::string> program_arguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** given = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  for (int i = 1; given != nullptr && i < count; ++i) arguments.push_back(narrow(given[i]));
  // The strings and their array are one block, so a single LocalFree releases them.
  if (given != nullptr) ::LocalFree(given);
  return arguments;
}

void write_console_as_utf8() { ::SetConsoleOutputCP(CP_UTF8); }

}  // namespace platform
