#pragma once

#include <optional>
#include <string_view>

#include "fitting/fitter.hpp"
#include "installer/survey.hpp"
#include "platform/temporary_folder.hpp"
#include "ui/port.hpp"

namespace installer {

// When the survey passed over pictures for their size or their form, asks
// whether to make copies of them that the game shows. On "Yes" fits each one,
// under the busy window, into a temporary folder of the program's own, in a
// format the game shows (PNG only where png_shown); each copy takes its
// source's place among the accepted pictures, its own size counting in the
// total, under its source's name or, in another format, the name with that
// format's extension. Pictures that could not be
// fitted (no room for them, or no picture that can be decoded) are told in
// one notice after the busy window; one that changed since the survey and is
// no picture within the limits now is counted among the changed. Returns the
// folder, which holds the copies until it goes; nothing when no copies were
// made. The source folder is only read.
std::optional<platform::TemporaryFolder> offer_fitted_copies(ui::MainWindow& root,
                                                             fitting::Fitter& fitter,
                                                             SurveyResult& found, bool png_shown);

}  // namespace installer
