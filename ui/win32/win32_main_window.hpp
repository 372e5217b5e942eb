#pragma once

#include <windows.h>

#include "ui/port.hpp"

namespace ui::win32 {

// The main window of a run on the Win32 API, and the dialogs owned by it.
class Win32MainWindow : public ui::MainWindow {
 public:
  Win32MainWindow();
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  void set_title(const std::string& title) override;
  void set_geometry(const std::string& geometry) override;
  void draw_now() override;
  void hide() override;
  void show() override;
  std::optional<std::string> askdir(const std::string& basedir, const std::string& prompt,
                                    bool allownew) override;
  std::optional<std::string> ask(const std::string& message,
                                 const std::vector<std::string>& buttons) override;
  std::unique_ptr<ui::BusyWindow> busy_box(const std::string& text) override;
  void keep_alive() override;
  void wait_answering(std::chrono::milliseconds most) override;
  void wake() override;
  void show_info(const std::string& title, const std::string& text) override;
  void show_error(const std::string& title, const std::string& text) override;

  HWND handle() const { return window_; }

 private:
  HWND window_ = nullptr;
  ULONGLONG last_alive_ = 0;
  // Set by wake(), from any thread; resets itself as a wait ends on it.
  HANDLE woken_ = nullptr;
};

}  // namespace ui::win32
