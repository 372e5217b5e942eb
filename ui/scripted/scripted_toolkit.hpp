#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/port.hpp"

namespace ui {

// A toolkit for tests: it shows nothing, replays the answers of a script in
// order (one per chooser or question) and records every call in one log, so a
// test states a run as the answers given and the calls expected.
class ScriptedToolkit final : public Toolkit {
 public:
  // An answer is the folder a chooser returns or the label a question returns;
  // nothing means cancelled or closed.
  using Answer = std::optional<std::string>;

  explicit ScriptedToolkit(std::vector<Answer> answers);

  std::unique_ptr<MainWindow> make_main_window() override;

  // Each call as one line, such as
  //   askdir C:\ | Please select which set of pictures to install | existing
  //   ask Found 2 useful files totalling about 0.0 MB | OK, Cancel
  // A chooser or question asked after the script ran out is logged as
  // "unscripted" and answered with nothing.
  const std::vector<std::string>& calls() const { return calls_; }
  // Does what the user does meanwhile (changes files, say) just before the
  // answer of that number (0 for the first) is given.
  void meanwhile(std::size_t answer, std::function<void()> act) {
    meanwhile_[answer] = std::move(act);
  }
  std::size_t answers_left() const { return answers_.size() - next_; }
  // How many times the run let the toolkit keep its windows alive while the
  // calls from..to-1 of the log were the last made.
  std::size_t keep_alives_between(std::size_t from, std::size_t to) const;

 private:
  friend class ScriptedMainWindow;
  friend class ScriptedBusyWindow;
  Answer next_answer();

  std::vector<Answer> answers_;
  std::size_t next_ = 0;
  std::vector<std::string> calls_;
  std::map<std::size_t, std::function<void()>> meanwhile_;
  // For each keep_alive, how many calls the log held then.
  std::vector<std::size_t> keep_alives_;
};

}  // namespace ui
