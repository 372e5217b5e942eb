// The program on the Win32 API: the only place on Windows that picks a toolkit.
#include <windows.h>

#include <string>
#include <vector>

#include "fitting/win32/wic_fitter.hpp"
#include "installer/run.hpp"
#include "platform/command_line.hpp"
#include "platform/program_arguments.hpp"
#include "platform/wide_text.hpp"
#include "ui/win32/win32_toolkit.hpp"
#include "vantrel/version.hpp"

namespace {

// A message box wraps long lines and draws in a proportional font: short
// paragraphs, no columns.
constexpr const char* kUsage =
    "Usage: vantrel.exe [OPTION]... [FOLDER]\n"
    "\n"
    "Adds a folder of your own pictures to the picture folders of the game Lumetra. "
    "The folder chooser opens in FOLDER, or in C:\\ without one.\n"
    "\n"
    "--help or /? : show this help\n"
    "--version : show the version\n"
    "-- : take what follows as the folder, even if it begins with \"--\"";

// A program without a console answers its options in a message box.
void tell(const std::string& text, UINT icon) {
  ::MessageBoxW(nullptr, platform::widen(text).c_str(), L"Vantrel for Lumetra", MB_OK | icon);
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
      tell(kUsage, MB_ICONINFORMATION);
      return 0;
    case platform::Request::version:
      tell("Vantrel for Lumetra " VANTREL_VERSION_SHORT, MB_ICONINFORMATION);
      return 0;
    case platform::Request::unknown_option:
      tell("Unknown option " + unknown + "\n\n" + kUsage, MB_ICONERROR);
      return 2;
    case platform::Request::run:
      break;
  }
  ui::win32::Win32Toolkit toolkit;
  fitting::win32::WicFitter fitter;
  installer::mainer(toolkit, fitter, line.operands);
  return 0;
}
