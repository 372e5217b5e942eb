#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// A busy window over the main window; it lives until its owner destroys it.
class BusyWindow {
 public:
  virtual ~BusyWindow() = default;
  // The status line at the bottom (the window's lbl), empty at first.
  virtual void set_status(const std::string& text) = 0;
};

// The main window of a run and everything the run asks of the toolkit through
// it. The run talks only to this interface; the Qt port shows real windows,
// the scripted port replays answers in tests.
class MainWindow {
 public:
  virtual ~MainWindow() = default;

  // The window's size as the run gives it to the window's geometry.
  int maxw = 0;
  int maxh = 0;

  virtual void set_title(const std::string& title) = 0;
  // Geometry text in the form "800x600+0+0".
  virtual void set_geometry(const std::string& geometry) = 0;
  // Draws the window now, without waiting for an event loop.
  virtual void draw_now() = 0;
  virtual void hide() = 0;
  virtual void show() = 0;

  // The directory chooser, owned by this window, opening in basedir with prompt
  // as its title. Only existing folders can be chosen unless allownew is set.
  // Returns the chosen folder as the chooser gives it, or nothing on cancel.
  virtual std::optional<std::string> askdir(const std::string& basedir, const std::string& prompt,
                                            bool allownew) = 0;

  // A question with one button per label, in this order. Returns the label of
  // the button pressed, or nothing when the dialog was closed.
  virtual std::optional<std::string> ask(const std::string& message,
                                         const std::vector<std::string>& buttons) = 0;

  // A window at the main window's place and size that shows text in large
  // letters and holds the program's input until it is destroyed; drawn before
  // this returns.
  virtual std::unique_ptr<BusyWindow> busy_box(const std::string& text) = 0;

  // Lets the toolkit draw the program's windows and answer the desktop (the
  // window manager or compositor, the accessibility bus) while the run works
  // without waiting for the user, so that the desktop does not take the
  // program for hung. Called often (between files); it does the work at most
  // every few milliseconds (5 with Qt, 50 on Windows). No input of the user
  // is taken meanwhile.
  virtual void keep_alive() = 0;

  // Waits up to about `most` for work done on other threads, answering the
  // desktop the moment it asks (a screen reader asks the program several
  // questions about each change it hears of, and waits for each answer);
  // returns early once wake() is called. No input of the user is taken
  // meanwhile.
  virtual void wait_answering(std::chrono::milliseconds most) = 0;
  // Ends the wait_answering going on, or else the next one, at once. Called
  // from any thread.
  virtual void wake() = 0;

  // The platform's standard message boxes; they return once dismissed.
  virtual void show_info(const std::string& title, const std::string& text) = 0;
  virtual void show_error(const std::string& title, const std::string& text) = 0;
};

// Makes the main window; the program has exactly one per run.
class Toolkit {
 public:
  virtual ~Toolkit() = default;
  virtual std::unique_ptr<MainWindow> make_main_window() = 0;
};

}  // namespace ui
