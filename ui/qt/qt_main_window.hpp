#pragma once

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/port.hpp"

namespace ui::qt {

// The run's main window: an empty top-level window that owns every dialog the
// run opens, so they stack above it and go with it.
class QtMainWindow : public ui::MainWindow {
 public:
  QtMainWindow();
  ~QtMainWindow() override;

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

  QWidget* widget() const { return window_.get(); }

 private:
  std::unique_ptr<QWidget> window_;
  QElapsedTimer since_alive_;
  QPointer<QWidget> last_chooser_;
  // The main thread's, for wake() from other threads.
  QAbstractEventDispatcher* dispatcher_;
  std::atomic<bool> woken_ = false;
};

}  // namespace ui::qt
