#pragma once

#include <string>
#include <vector>

#include "ui/port.hpp"

namespace installer {

// The game check before the first question: asks whether to go on when the
// game is not installed (false when the user says "No"), and appends ".png" to
// the allowed extensions for game releases that show PNG pictures.
bool check_game(ui::MainWindow& root, std::vector<std::string>& allowed_extensions);

// Adds the destination to the game definition file's list of picture folders
// and closes the run with the message that tells how that went.
void update_gamedef(ui::MainWindow& root, const std::string& destination);

}  // namespace installer
