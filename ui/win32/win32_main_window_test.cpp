#include "ui/win32/win32_main_window.hpp"

#include <gtest/gtest.h>

#include "ui/testing/waiting_cases.hpp"

namespace ui::win32 {
namespace {

// While the run's thread waits for a fitted picture, the program answers a
// screen reader at once: its questions come as messages sent from another
// thread (WM_GETOBJECT), which the window's thread handles only as it waits.
TEST(Win32MainWindowTest, AWaitAnswersAtOnceAndEndsWhenWoken) {
  Win32MainWindow window;
  window.draw_now();
  const HWND handle = window.handle();
  waiting_cases::check(window, [handle] { ::SendMessageW(handle, WM_NULL, 0, 0); });
}

}  // namespace
}  // namespace ui::win32
