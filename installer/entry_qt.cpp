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
#include "installer/texts.hpp"
#include "platform/command_line.hpp"
#include "platform/local_paths.hpp"
#include "platform/wine_prefixes.hpp"
#include "ui/qt/on_wayland.hpp"
#include "ui/qt/qt_toolkit.hpp"

namespace {

constexpr std::string_view kValued[] = {"--prefix"};

// Settles the prefix that --prefix names; false, having said why on
// standard error, where it names no folder.
bool settle_prefix_option(const platform::CommandLine& line) {
  for (const auto& [option, value] : line.values) {
    const auto folder = value.empty() ? std::unexpected(std::string(installer::kNoFolderNamed))
                                      : platform::local_path(value);
    std::error_code error;
    if (folder && !std::filesystem::is_directory(*folder, error)) {
      std::fprintf(stderr, installer::kNoSuchPrefix, value.c_str(), installer::kUsage);
      return false;
    }
    if (!folder) {
      std::fprintf(stderr, installer::kPrefixRefused, value.c_str(), folder.error().c_str(),
                   installer::kUsage);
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
  if (const auto status =
          platform::answer_options(line, "vantrel", installer::kUsage, installer::kProgramTitle))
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
      std::fprintf(stderr, installer::kStartFolderRefused, start.problem.c_str());
    if (start.text) folder.push_back(*start.text);
  }
  ui::qt::QtToolkit toolkit;
  fitting::qt::QtFitter fitter;
  installer::mainer(toolkit, fitter, folder);
  return 0;
}
