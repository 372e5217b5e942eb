#pragma once

#include "game/pictures.hpp"
#include "ui/port.hpp"

namespace installer {

// The game check before the first question: asks whether to go on when the
// game is not installed (false when the user says "No"), and sets png to shown
// for game releases that show PNG pictures.
bool check_game(ui::MainWindow& root, game::Png& png);

}  // namespace installer
