/*
 * Finds the Wine prefixes that hold the game's definition file and settles one for the run: a
 * single one at once, one of several by a question with a button for each. The answer is matched
 * to its prefix by the button's text, so the labels must differ from each other and from Cancel.
 */
#include "installer/game_prefix.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "game/paths.hpp"
#include "installer/texts.hpp"
#include "platform/wine_prefixes.hpp"

namespace installer {
namespace {

// Each prefix's button: its launcher's name and its own, with a number where
// two would read the same.
std::vector<std::string> button_labels(const std::vector<platform::WinePrefix>& prefixes) {
  std::vector<std::string> labels;
  for (const platform::WinePrefix& prefix : prefixes) {
    const std::string label = platform::prefix_label(prefix);
    std::string unique = label;
    // Two prefixes labelled "Bottles: a" become "Bottles: a" and "Bottles: a (2)"; a third gets
    // (3).
    for (int n = 2;
         std::find(labels.begin(), labels.end(), unique) != labels.end() || unique == kCancel; ++n)
      unique = label + " (" + std::to_string(n) + ")";
    labels.push_back(std::move(unique));
  }
  return labels;
}

std::string question_text(const std::vector<platform::WinePrefix>& prefixes) {
  std::string lines;
  for (const platform::WinePrefix& prefix : prefixes) {
    if (!lines.empty()) lines += '\n';
    lines += prefix.launcher + ": " + platform::shown_folder(prefix);
  }
  // This call only measures; the next writes one byte more than size, the terminator, which falls
  // on the string's own.
  const int size = std::snprintf(nullptr, 0, kWhichPrefixQuestion, prefixes.size(), lines.c_str());
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, kWhichPrefixQuestion, prefixes.size(), lines.c_str());
  return text;
}

}  // namespace

bool choose_game_prefix(ui::MainWindow& root) {
  const std::vector<platform::WinePrefix> prefixes =
      platform::prefixes_holding(game::kDefinitionFile);
  if (prefixes.empty()) return true;
  if (prefixes.size() == 1) {
    platform::settle_wine_prefix(prefixes.front().folder);
    return true;
  }
  std::vector<std::string> buttons = button_labels(prefixes);
  buttons.emplace_back(kCancel);
  const auto answer = root.ask(question_text(prefixes), buttons);
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    if (answer == buttons[i]) {
      platform::settle_wine_prefix(prefixes[i].folder);
      return true;
    }
  }
  // Cancel or a closed question matches no prefix's button, so nothing is settled.
  return false;
}

}  // namespace installer
