// The program on the Qt toolkit: the only place that picks a toolkit, and the
// imaging that fits pictures.
#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

#include "fitting/qt/qt_fitter.hpp"
#include "installer/run.hpp"
#include "platform/command_line.hpp"
#include "ui/qt/on_wayland.hpp"
#include "ui/qt/qt_toolkit.hpp"
#include "vantrel/version.hpp"

namespace {

constexpr const char* kUsage =
    "Usage: vantrel [OPTION]... [FOLDER]\n"
    "Adds a folder of your own pictures to the picture folders of the game Lumetra.\n"
    "The folder chooser opens in FOLDER, or in C:\\ without one; on Linux, C: is\n"
    "the drive_c folder of $WINEPREFIX (~/.wine without it).\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         take what follows as the folder, even if it begins with \"--\"\n";

}  // namespace

int main(int argc, char** argv) {
  // The options are read before Qt starts, so that --help needs no display.
  const std::vector<std::string> given(argv + (argc > 0 ? 1 : 0), argv + argc);
  const platform::CommandLine line = platform::split_command_line(given);
  if (const auto status = platform::answer_options(line, "vantrel", kUsage,
                                                   "Vantrel for Lumetra " VANTREL_VERSION_SHORT))
    return *status;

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
  ui::qt::QtToolkit toolkit;
  fitting::qt::QtFitter fitter;
  installer::mainer(toolkit, fitter, platform::split_command_line(arguments).operands);
  return 0;
}
