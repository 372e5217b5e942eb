#pragma once

#include <windows.h>

#include <string>

#include "ui/port.hpp"
#include "ui/win32/accessible_notes.hpp"

namespace ui::win32 {

// A plain window titled "Busy..." over the main window, at its exact place and
// size, with the text in large letters and a status line at the bottom. The
// owner takes no input while it exists; destroying it gives the input back.
class BusyBox : public ui::BusyWindow {
 public:
  BusyBox(const std::string& text, HWND owner);
  ~BusyBox() override;
  BusyBox(const BusyBox&) = delete;
  BusyBox& operator=(const BusyBox&) = delete;

  void set_status(const std::string& text) override;

  HWND window() const { return window_; }
  // The status line's own window (its text is what it last announced).
  HWND status_window() const { return status_window_; }
  HFONT font() const { return font_; }
  // Where the message goes in the window: all of it but the free space around
  // it and the status line at the bottom.
  RECT message_area() const;
  RECT status_area() const;

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK status_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void paint(HDC dc) const;
  void paint_status(HWND window, HDC dc) const;

  HWND owner_ = nullptr;
  bool owner_was_enabled_ = false;
  HWND window_ = nullptr;
  HWND status_window_ = nullptr;
  AccessibleNotes notes_;
  bool announced_ = false;
  ULONGLONG announced_at_ = 0;
  HFONT font_ = nullptr;
  std::wstring text_;
  std::wstring status_;
};

}  // namespace ui::win32
