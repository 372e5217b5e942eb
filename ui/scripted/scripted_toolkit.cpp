/*
 * Implements the test toolkit whose windows draw nothing and write their calls as lines into the
 * one log the toolkit owns. Choosers and questions log themselves first and then take the next
 * scripted answer, so the log keeps the order of the run. The windows hold a reference to the
 * toolkit and log even while being destroyed, so it must outlive them.
 */
#include "ui/scripted/scripted_toolkit.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace ui {

class ScriptedBusyWindow final : public BusyWindow {
 public:
  explicit ScriptedBusyWindow(ScriptedToolkit& toolkit) : toolkit_(toolkit) {}
  ~ScriptedBusyWindow() override { toolkit_.calls_.emplace_back("busy closed"); }
  void set_status(const std::string& text) override {
    toolkit_.calls_.push_back("busy status " + text);
  }

 private:
  ScriptedToolkit& toolkit_;
};

class ScriptedMainWindow final : public MainWindow {
 public:
  explicit ScriptedMainWindow(ScriptedToolkit& toolkit) : toolkit_(toolkit) { log("create"); }
  ~ScriptedMainWindow() override { log("destroy"); }

  void set_title(const std::string& title) override { log("title " + title); }
  void set_geometry(const std::string& geometry) override { log("geometry " + geometry); }
  void draw_now() override { log("draw"); }
  void hide() override { log("hide"); }
  void show() override { log("show"); }

  std::optional<std::string> askdir(const std::string& basedir, const std::string& prompt,
                                    bool allownew) override {
    log("askdir " + basedir + " | " + prompt + " | " + (allownew ? "new allowed" : "existing"));
    return toolkit_.next_answer();
  }

  std::optional<std::string> ask(const std::string& message,
                                 const std::vector<std::string>& buttons) override {
    std::string line = "ask " + message + " |";
    // Gives "ask Go on? | Yes, No" for two buttons; with none the line ends at the bar.
    for (std::size_t i = 0; i < buttons.size(); ++i) line += (i == 0 ? " " : ", ") + buttons[i];
    log(line);
    return toolkit_.next_answer();
  }

  std::unique_ptr<BusyWindow> busy_box(const std::string& text) override {
    log("busy " + text);
    return std::make_unique<ScriptedBusyWindow>(toolkit_);
  }

  // Stores the log's length instead of adding a line, so keeping alive never disturbs the calls a
  // test expects.
  void keep_alive() override { toolkit_.keep_alives_.push_back(toolkit_.calls_.size()); }

  // As the real ports do, with nothing to answer: a wait on another thread's
  // wake().
  void wait_answering(std::chrono::milliseconds most) override {
    keep_alive();
    std::unique_lock lock(mutex_);
    // woken_ is tested before sleeping, so an earlier wake ends the wait at once. Clearing it
    // afterwards makes several wakes before one wait count as one.
    wake_.wait_for(lock, most, [this] { return woken_; });
    woken_ = false;
  }
  void wake() override {
    {
      // The flag changes under the lock so that a waiter cannot miss it between its test and its
      // sleep.
      const std::lock_guard lock(mutex_);
      woken_ = true;
    }
    wake_.notify_all();
  }

  void show_info(const std::string& title, const std::string& text) override {
    log("info " + title + " | " + text);
  }
  void show_error(const std::string& title, const std::string& text) override {
    log("error " + title + " | " + text);
  }

 private:
  void log(std::string line) { toolkit_.calls_.push_back(std::move(line)); }
  ScriptedToolkit& toolkit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

ScriptedToolkit::ScriptedToolkit(std::vector<Answer> answers) : answers_(std::move(answers)) {}

std::unique_ptr<MainWindow> ScriptedToolkit::make_main_window() {
  return std::make_unique<ScriptedMainWindow>(*this);
}

std::size_t ScriptedToolkit::keep_alives_between(std::size_t from, std::size_t to) const {
  std::size_t n = 0;
  // A length of n means call n-1 was the last made, hence the open lower bound: with lengths 3 and
  // 5, the range 3 to 5 counts only the second.
  for (const std::size_t at : keep_alives_) n += at > from && at <= to ? 1 : 0;
  return n;
}

ScriptedToolkit::Answer ScriptedToolkit::next_answer() {
  if (next_ >= answers_.size()) {
    calls_.emplace_back("unscripted");
    return std::nullopt;
  }
  // Runs before next_ advances, so answers_left() called from the action still counts this answer.
  if (const auto act = meanwhile_.find(next_); act != meanwhile_.end()) act->second();
  return answers_[next_++];
}

}  // namespace ui
