#pragma once

#include <string>
#include <string_view>

#include "installer/destination.hpp"
#include "installer/survey.hpp"
#include "ui/port.hpp"

namespace installer {

// Copies every accepted picture into the destination's folder under its copy's name,
// replacing a file of that name; each copy is whole or absent. A picture that
// changed since it was examined is examined again and copied only while it is
// a picture within the limits; those left out are told in one notice at the
// end. Stops at the first picture that cannot be copied, tells the user which
// (by its name in the source folder), and returns false; the pictures copied
// before it stay. Returns true only once the copies are on the disk.
bool copy_pictures(ui::MainWindow& root, std::string_view source, const SurveyResult& found,
                   const Destination& destination);

}  // namespace installer
