#pragma once

#include "ui/port.hpp"

namespace installer {

// Before the game check, on Linux: settles which Wine prefix is the game's
// drive C:. The one prefix that holds the game is taken as it is; where
// several do, the user is asked which one should get the pictures, and
// "Cancel" (or closing the question) ends the run: false. Where none does,
// or C: is given (WINEPREFIX, --prefix, Windows), nothing is asked.
bool choose_game_prefix(ui::MainWindow& root);

}  // namespace installer
