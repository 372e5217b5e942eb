#pragma once

#include "installer/destination.hpp"
#include "ui/port.hpp"

namespace installer {

// Adds the destination to the game definition file's list of picture folders
// and closes the run with the message that tells how that went.
void update_gamedef(ui::MainWindow& root, const Destination& destination);

}  // namespace installer
