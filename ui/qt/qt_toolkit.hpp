#pragma once

#include <memory>

#include "ui/port.hpp"

namespace ui::qt {

// The toolkit of the real program. A QApplication must exist before the first
// window is made and outlive every window.
class QtToolkit : public ui::Toolkit {
 public:
  std::unique_ptr<ui::MainWindow> make_main_window() override;
};

}  // namespace ui::qt
