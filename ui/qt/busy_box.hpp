#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "ui/port.hpp"
#include "ui/qt/modal_on_mutter.hpp"

namespace ui::qt {

// A window laid exactly over the main window that shows one message in large
// letters while the program works, coming back to the toolkit only now and
// then (see MainWindow::keep_alive). It is on the screen and fully drawn once
// constructed (where the desktop puts it there within two seconds), holds all
// input of the program while it lives, refuses to close before its time, and
// takes its window with it when destroyed.
class BusyBox final : public ui::BusyWindow {
 public:
  BusyBox(const std::string& text, QWidget* owner);
  ~BusyBox() override;

  BusyBox(const BusyBox&) = delete;
  BusyBox& operator=(const BusyBox&) = delete;

  void set_status(const std::string& text) override;

  // How often, at most, the status is announced to assistive technology, in
  // milliseconds: more than once a second while it moves, never more than
  // twice.
  static constexpr qint64 kAnnounceEvery = 750;
  // How long after the status line gets the focus no change is told: a
  // screen reader reads it out for the focus when it gets to it, and may be
  // that long behind.
  static constexpr qint64 kHoldAfterFocus = 2 * kAnnounceEvery;

  // Null once the window has gone, which happens early only when the main
  // window is destroyed first and takes it along.
  QWidget* window() const { return window_; }
  QLabel* message() const { return message_; }
  QLabel* lbl() const { return lbl_; }

 private:
  QPointer<QWidget> window_;
  QPointer<QLabel> message_;
  QPointer<QLabel> lbl_;
  std::unique_ptr<ModalOnMutter> over_main_;
  QElapsedTimer announced_;
  QElapsedTimer focused_;
  bool named_in_hold_ = false;
};

}  // namespace ui::qt
