#pragma once

#include <optional>
#include <string_view>

#include "fitting/fitter.hpp"
#include "game/pictures.hpp"
#include "installer/survey.hpp"
#include "platform/temporary_folder.hpp"
#include "ui/port.hpp"

namespace installer {

// The run's pictures after the fitting step, and the folder that holds the
// fitted copies among them (nothing when no copies were made): the copies are
// there until it goes.
struct FittedPictures {
  SurveyResult pictures;
  std::optional<platform::TemporaryFolder> copies;
};

// When the survey passed over pictures for their size or their form, asks
// whether to make copies of them that the game shows. On "Yes" fits each one,
// under the busy window, into a temporary folder of the program's own, in a
// format the game shows (by its rules); each copy takes its
// source's place among the accepted pictures, its own size counting in the
// total, under its source's name or, in another format, the name with that
// format's extension. Pictures that could not be fitted (no room for them,
// or no picture that can be decoded) are told in one notice after the busy
// window; one that changed since the survey and is no picture within the
// limits now is counted among the changed. Returns the survey's pictures so
// (as they were where none were fitted), with nothing left to fit, and the
// copies' folder. The source folder is only read.
FittedPictures offer_fitted_copies(ui::MainWindow& root, fitting::Fitter& fitter,
                                   SurveyResult found, const game::Rules& rules);

}  // namespace installer
