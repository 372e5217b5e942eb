#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fitting {

// What a JPEG's own segments say of its colours: its embedded ICC profile,
// whole (from APP2 segments "ICC_PROFILE\0", a sequence number and a count
// before each part: ICC.1, annex B.4), and whether it holds Adobe's APP14
// marker (its CMYK values are then stored inverted). No profile where the
// parts do not hold together or would be longer than kLargestProfile.
struct JpegColour {
  std::vector<std::uint8_t> icc;
  bool adobe_marker = false;
};

JpegColour jpeg_colour(std::span<const std::uint8_t> jpeg);

}  // namespace fitting
