#pragma once

#include <optional>
#include <span>
#include <string>

#include "fitting/fitter.hpp"
#include "ui/port.hpp"

namespace installer {

// The program's entry: makes the main window, takes the first command-line
// argument (program name excluded) as the starting folder, runs the
// installation once and destroys the window. The fitter makes copies of
// pictures too large for the game, when the user asks for them.
void mainer(ui::Toolkit& toolkit, fitting::Fitter& fitter, std::span<const std::string> arguments);

// Leads the user once through the installation, from the game check to the
// end; every way out of it ends the program.
void main(ui::MainWindow& root, fitting::Fitter& fitter, const std::optional<std::string>& basedir);

}  // namespace installer
