#pragma once

#include <optional>
#include <string_view>

#include "fitting/fitter.hpp"
#include "installer/survey.hpp"
#include "platform/temporary_folder.hpp"
#include "ui/port.hpp"

namespace installer {

// When the survey passed over JPEG, PNG or BMP pictures only for their size,
// asks whether to make copies of them that fit. On "Yes" fits each one, under
// the busy window, into a temporary folder of the program's own; each copy
// keeps its source's name and joins the accepted pictures in listing order,
// its own size counting in the total. A picture that cannot be fitted is
// passed over. Returns the folder, which holds the copies until it goes;
// nothing when no copies were asked for. The source folder is only read.
std::optional<platform::TemporaryFolder> offer_fitted_copies(ui::MainWindow& root,
                                                             fitting::Fitter& fitter,
                                                             std::string_view source,
                                                             SurveyResult& found);

}  // namespace installer
