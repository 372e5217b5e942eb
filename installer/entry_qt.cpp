// The program on the Qt toolkit: the only place that picks a toolkit, and the
// imaging that fits pictures.
#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fitting/qt/qt_fitter.hpp"
#include "installer/run.hpp"
#include "platform/command_line.hpp"
#include "platform/local_paths.hpp"
#include "platform/wine_prefixes.hpp"
#include "ui/qt/on_wayland.hpp"
#include "ui/qt/qt_toolkit.hpp"
#include "vantrel/version.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: vantrel [OPTION]... [FOLDER]\n"
    "Adds a folder of your own pictures to the picture folders of the game Lumetra.\n"
    "The folder chooser opens in FOLDER (a Linux path, a file:// URI, or a Windows\n"
    "path such as C:\\Pictures; a file's path opens its folder), or in C:\\ without one.\n"
    "\n"
    "The game runs under Wine; its C: is the drive_c folder of a Wine prefix:\n"
    "  1. the one --prefix names;\n"
    "  2. else $WINEPREFIX, where it is set;\n"
    "  3. else the prefix that holds velcon/games/Lumetra.gamedef, among ~/.wine,\n"
    "     Lutris's (the prefix of each game in ~/.config/lutris/games and\n"
    "     ~/.local/share/lutris/games, and ~/Games/*), Bottles' bottles (also its\n"
    "     Flatpak's), Steam's Proton prefixes (steamapps/compatdata/*/pfx in every\n"
    "     Steam library, also the Flatpak's), Heroic's (~/Games/Heroic/Prefixes and\n"
    "     each game's winePrefix), PlayOnLinux's and CrossOver's bottles; where\n"
    "     several do, the program asks which one should get the pictures;\n"
    "  4. else ~/.wine.\n"
    "\n"
    "  --prefix DIR  use the Wine prefix DIR, and look nowhere else\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "  --            take what follows as the folder, even if it begins with \"--\"\n";

constexpr std::string_view kValued[] = {"--prefix"};

// Settles the prefix that --prefix names; false, having said why on
// standard error, where it names no folder.
bool settle_prefix_option(const platform::CommandLine& line) {
  for (const auto& [option, value] : line.values) {
    const auto folder = value.empty() ? std::unexpected(std::string("no folder is named"))
                                      : platform::local_path(value);
    std::error_code error;
    if (folder && !std::filesystem::is_directory(*folder, error)) {
      std::fprintf(stderr, "vantrel: --prefix %s: there is no such folder\n%s", value.c_str(),
                   kUsage);
      return false;
    }
    if (!folder) {
      std::fprintf(stderr, "vantrel: --prefix %s: %s\n%s", value.c_str(), folder.error().c_str(),
                   kUsage);
      return false;
    }
    platform::settle_wine_prefix(*folder);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The options are read before Qt starts, so that --help needs no display.
  const std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + argc);
  const platform::CommandLine line = platform::split_command_line(given, kValued);
  if (const auto status = platform::answer_options(line, "vantrel", kUsage,
                                                   "Vantrel for Lumetra " VANTREL_VERSION_SHORT))
    return *status;
  if (!settle_prefix_option(line)) return 2;

  QApplication application(argc, argv);
  // The name that windows without a title of their own (the questions) carry,
  // spelt as the notices spell it; the menu entry the desktop matches the
  // windows with (for their icon and their name in a dock); the icon.
  QCoreApplication::setApplicationName(QStringLiteral("Vantrel"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.vantrel.Vantrel"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vantrel.png")));
  ui::qt::leave_activation_to_the_compositor();
  // Qt has taken its own options out of the arguments by now.
  std::vector<std::string> arguments;
  const QStringList left = QCoreApplication::arguments();
  for (qsizetype i = 1; i < left.size(); ++i) arguments.push_back(left[i].toStdString());
  // The folder as a Linux program is given one; further folders are not
  // looked at.
  std::vector<std::string> folder;
  const auto operands = platform::split_command_line(arguments, kValued).operands;
  if (!operands.empty()) {
    const platform::StartFolder start = platform::start_folder(operands.front());
    if (!start.problem.empty())
      std::fprintf(stderr, "vantrel: %s; the chooser opens in C:\\ instead\n",
                   start.problem.c_str());
    if (start.text) folder.push_back(*start.text);
  }
  ui::qt::QtToolkit toolkit;
  fitting::qt::QtFitter fitter;
  installer::mainer(toolkit, fitter, folder);
  return 0;
}
