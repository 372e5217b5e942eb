// The program on the Win32 API: the only place on Windows that picks a toolkit.
#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "fitting/win32/wic_fitter.hpp"
#include "installer/run.hpp"
#include "platform/wide_text.hpp"
#include "ui/win32/win32_toolkit.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The command line as UTF-16, split as the C runtime would split it, so a
  // folder named outside the ANSI code page still arrives whole.
  int count = 0;
  wchar_t** given = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; given != nullptr && i < count; ++i)
    arguments.push_back(platform::narrow(given[i]));
  if (given != nullptr) ::LocalFree(given);
  ui::win32::Win32Toolkit toolkit;
  fitting::win32::WicFitter fitter;
  installer::mainer(toolkit, fitter, arguments);
  return 0;
}
