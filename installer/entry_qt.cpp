// The program on the Qt toolkit: the only place that picks a toolkit.
#include <QApplication>
#include <QStringList>
#include <string>
#include <vector>

#include "installer/run.hpp"
#include "ui/qt/qt_toolkit.hpp"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Qt has taken its own options out of the arguments by now.
  std::vector<std::string> arguments;
  const QStringList given = QCoreApplication::arguments();
  for (qsizetype i = 1; i < given.size(); ++i) arguments.push_back(given[i].toStdString());
  ui::qt::QtToolkit toolkit;
  installer::mainer(toolkit, arguments);
  return 0;
}
