// The program on the Win32 API: the only place on Windows that picks a toolkit.
#include <windows.h>

#include <string>
#include <vector>

#include "fitting/win32/wic_fitter.hpp"
#include "installer/run.hpp"
#include "installer/texts.hpp"
#include "platform/command_line.hpp"
#include "platform/program_arguments.hpp"
#include "platform/wide_text.hpp"
#include "ui/win32/win32_toolkit.hpp"

namespace {

// A program without a console answers its options in a message box.
void tell(const std::string& text, UINT icon) {
  ::MessageBoxW(nullptr, platform::widen(text).c_str(),
                platform::widen(installer::kProgramName).c_str(), MB_OK | icon);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::vector<std::string> arguments = platform::program_arguments(0, nullptr);
  // "/?" asks for help as every Windows program's does.
  if (!arguments.empty() && arguments.front() == "/?") arguments.front() = "--help";
  const platform::CommandLine line = platform::split_command_line(arguments);
  std::string unknown;
  switch (platform::requested(line, &unknown)) {
    case platform::Request::help:
      tell(installer::kWindowsUsage, MB_ICONINFORMATION);
      return 0;
    case platform::Request::version:
      tell(installer::kProgramTitle, MB_ICONINFORMATION);
      return 0;
    case platform::Request::unknown_option:
      tell(installer::kUnknownOption + unknown + "\n\n" + installer::kWindowsUsage, MB_ICONERROR);
      return 2;
    case platform::Request::run:
      break;
  }
  ui::win32::Win32Toolkit toolkit;
  fitting::win32::WicFitter fitter;
  installer::mainer(toolkit, fitter, line.operands);
  return 0;
}
