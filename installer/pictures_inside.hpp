#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "installer/survey.hpp"
#include "ui/port.hpp"

namespace installer {

// The question of the pictures in the folders inside the source folder, of
// which there are count.
std::string inside_question(std::string_view source, const PicturesInside& inside,
                            std::size_t count);

// Where the folders inside the source hold pictures, asks whether they join
// the run, and includes them on "Yes"; otherwise, and on any other answer,
// the run goes on with the source's own pictures alone.
void offer_pictures_inside(ui::MainWindow& root, std::string_view source, SurveyResult& found);

}  // namespace installer
