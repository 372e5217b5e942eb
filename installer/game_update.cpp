/*
 * Reads the game definition, has the new text computed in memory, and writes the file back only
 * when the destination was actually added to the list.
 */
#include "installer/game_update.hpp"

#include "game/gamedef.hpp"
#include "game/paths.hpp"
#include "installer/texts.hpp"
#include "platform/fs.hpp"

namespace installer {

void update_gamedef(ui::MainWindow& root, const Destination& destination) {
  const auto text = platform::read_file(game::kDefinitionFile);
  // An unreadable file gives a default ListUpdate, so the switch below also decides what is shown
  // then.
  const game::ListUpdate update =
      text ? game::add_folder_to_list(*text, destination.path) : game::ListUpdate{};
  switch (update.outcome) {
    case game::ListOutcome::listed:
      root.show_info(kVantrelTitle, kAlreadyListed);
      return;
    case game::ListOutcome::missing:
      root.show_error(kVantrelTitle, kListMissing);
      return;
    case game::ListOutcome::added:
      if (!platform::rewrite_file(game::kDefinitionFile, update.text)) {
        root.show_error(kVantrelTitle, kUpdateFailed);
        return;
      }
      root.ask(kCompleted, {kOK});
      return;
  }
}

}  // namespace installer
