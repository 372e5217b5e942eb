#include "installer/game_check.hpp"

#include "game/paths.hpp"
#include "game/version_probe.hpp"
#include "installer/texts.hpp"
#include "platform/fs.hpp"

namespace installer {

bool check_game(ui::MainWindow& root, game::Png& png) {
  if (!platform::exists(game::kDefinitionFile)) {
    // Only an explicit "No" stops: a closed question goes on as "Yes" does.
    return root.ask(kGameMissingQuestion, {"Yes", "No"}) != "No";
  }
  if (platform::exists(game::kLibrary)) {
    const auto version = game::calcversioninfo(game::kLibrary, true);
    if (version && game::png_allowed(*version)) png = game::Png::shown;
  }
  return true;
}

}  // namespace installer
