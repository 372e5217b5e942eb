#include "installer/game_update.hpp"

#include <utility>

#include "game/gamedef.hpp"
#include "game/version_probe.hpp"
#include "installer/texts.hpp"
#include "platform/fs.hpp"

namespace installer {

bool check_game(ui::MainWindow& root, game::Png& png) {
  if (!platform::exists(kGameDefinitionFile)) {
    // Only an explicit "No" stops: a closed question goes on as "Yes" does.
    return root.ask(kGameMissingQuestion, {"Yes", "No"}) != "No";
  }
  if (platform::exists(kGameLibrary)) {
    const auto version = game::calcversioninfo(kGameLibrary, true);
    if (version && game::png_allowed(*version)) png = game::Png::shown;
  }
  return true;
}

std::vector<std::string> game_picture_folders() {
  std::vector<std::string> folders{kPictureRoot, kGamesFolder};
  if (const auto text = platform::read_file(kGameDefinitionFile)) {
    auto listed = game::listed_folders(*text);
    if (listed.size() > kMostListedFolders) listed.resize(kMostListedFolders);
    for (std::string& folder : listed) folders.push_back(std::move(folder));
  }
  return folders;
}

void update_gamedef(ui::MainWindow& root, const std::string& destination) {
  const auto text = platform::read_file(kGameDefinitionFile);
  const game::ListUpdate update =
      text ? game::add_folder_to_list(*text, destination) : game::ListUpdate{};
  switch (update.outcome) {
    case game::ListOutcome::listed:
      root.show_info(kVantrelTitle, kAlreadyListed);
      return;
    case game::ListOutcome::missing:
      root.show_error(kVantrelTitle, kListMissing);
      return;
    case game::ListOutcome::added:
      if (!platform::rewrite_file(kGameDefinitionFile, update.text)) {
        root.show_error(kVantrelTitle, kUpdateFailed);
        return;
      }
      root.ask(kCompleted, {"OK"});
      return;
  }
}

}  // namespace installer
