#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fitting/fitter.hpp"

namespace installer::testing {

// A fitter for scenario tests: it reads the picture's size with the program's
// own header reading and answers with the smallest whole picture of the same
// format at the fitted size, so a test knows every copy's bytes beforehand.
// Bytes that hold the text "undecodable" cannot be fitted.
class StandInFitter final : public fitting::Fitter {
 public:
  std::optional<std::vector<std::uint8_t>> fit(std::span<const std::uint8_t> picture,
                                               fitting::Format format, fitting::Size box) override;
  int fits_asked = 0;
};

// What StandInFitter makes of a picture of that format and size.
std::string stand_in_copy(fitting::Format format, fitting::Size fitted);

}  // namespace installer::testing
