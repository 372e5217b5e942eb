#pragma once

#include <optional>

#include "game/pictures.hpp"
#include "ui/port.hpp"

namespace installer {

// The game check before the first question: the game's rules for the run,
// which show PNG pictures for the releases that show them. Asks whether to go
// on when the game is not installed; nothing when the user says "No".
std::optional<game::Rules> check_game(ui::MainWindow& root);

}  // namespace installer
