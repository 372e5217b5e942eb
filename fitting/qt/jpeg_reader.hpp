#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fitting/fitter.hpp"

namespace fitting::qt {

// What libjpeg-turbo is asked to give: B, G, R and an opaque A a pixel, the
// layout the fitting works in (from grey and YCbCr frames), or a CMYK frame's
// four inks as stored.
enum class JpegOutput { bgra, inks };

struct DecodedJpeg {
  Size size;
  std::vector<std::uint8_t> values;  // rows top first, 4 bytes a pixel
  bool grey = false;                 // the frame holds one component
};

// The JPEG decoded at the largest of libjpeg's reductions (1, 1/2, 1/4, 1/8)
// that still covers stored_target on both sides, still as stored: neither
// turned nor scaled further. Nothing where the frame is not of the kind asked
// (three components or one for bgra, four for inks), where the data ran out
// before the pixels did (libjpeg would grey out the rest), where any warning
// at all was given and strict is set, or where the decoded picture would take
// more than imaging::kMaxPixels.
std::optional<DecodedJpeg> decoded_jpeg(std::span<const std::uint8_t> jpeg, Size stored_target,
                                        JpegOutput output, bool strict = false);

}  // namespace fitting::qt
