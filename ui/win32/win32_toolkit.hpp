#pragma once

#include "ui/port.hpp"

namespace ui::win32 {

// The toolkit port on the Win32 API. One per program: it sets up COM for the
// folder picker and the common controls for the dialogs' look.
class Win32Toolkit : public ui::Toolkit {
 public:
  Win32Toolkit();
  ~Win32Toolkit() override;
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  std::unique_ptr<ui::MainWindow> make_main_window() override;

 private:
  bool com_ = false;
};

}  // namespace ui::win32
