#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "game/pictures.hpp"
#include "ui/port.hpp"

namespace installer {

// The game check before the first question: asks whether to go on when the
// game is not installed (false when the user says "No"), and sets png to shown
// for game releases that show PNG pictures.
bool check_game(ui::MainWindow& root, game::Png& png);

// The folders that hold the game's pictures already: the root of the picture
// folders, the suite's own folder, and every folder the game definition file
// lists (at most kMostListedFolders of them), so that a survey passes them
// over.
inline constexpr std::size_t kMostListedFolders = 1000;
std::vector<std::string> game_picture_folders();

// Adds the destination to the game definition file's list of picture folders
// and closes the run with the message that tells how that went.
void update_gamedef(ui::MainWindow& root, const std::string& destination);

}  // namespace installer
