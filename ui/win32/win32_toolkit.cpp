#include "ui/win32/win32_toolkit.hpp"

#include <windows.h>
// After <windows.h>, which it needs.
#include <commctrl.h>
#include <objbase.h>

#include "ui/win32/win32_main_window.hpp"

namespace ui::win32 {

Win32Toolkit::Win32Toolkit() {
  // The shell's dialogs want a single-threaded apartment.
  com_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES;
  ::InitCommonControlsEx(&controls);
}

Win32Toolkit::~Win32Toolkit() {
  if (com_) ::CoUninitialize();
}

std::unique_ptr<ui::MainWindow> Win32Toolkit::make_main_window() {
  return std::make_unique<Win32MainWindow>();
}

}  // namespace ui::win32
