/*
 * Hands out the Qt main window through the toolkit-neutral interface.
 */
#include "ui/qt/qt_toolkit.hpp"

#include "ui/qt/qt_main_window.hpp"

namespace ui::qt {

std::unique_ptr<ui::MainWindow> QtToolkit::make_main_window() {
  return std::make_unique<QtMainWindow>();
}

}  // namespace ui::qt
