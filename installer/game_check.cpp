#include "installer/game_check.hpp"

#include "game/paths.hpp"
#include "game/version_probe.hpp"
#include "installer/texts.hpp"
#include "platform/fs.hpp"

namespace installer {

std::optional<game::Rules> check_game(ui::MainWindow& root) {
  if (!platform::exists(game::kDefinitionFile)) {
    // Only an explicit "No" stops: a closed question goes on as "Yes" does.
    if (root.ask(kGameMissingQuestion, {kYes, kNo}) == kNo) return std::nullopt;
    return game::Rules{};
  }
  if (platform::exists(game::kLibrary)) {
    const auto version = game::calcversioninfo(game::kLibrary, true);
    if (version && game::png_allowed(*version)) return game::Rules{game::Png::shown};
  }
  return game::Rules{};
}

}  // namespace installer
