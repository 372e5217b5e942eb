#pragma once

#include <QImage>
#include <cstdint>
#include <span>

#include "fitting/colour_description.hpp"
#include "fitting/fitter.hpp"

namespace fitting::qt {

// The primary picture of a HEIF or AVIF file, decoded by libheif, upright (its
// rotation and mirroring applied) and cropped as the file says, and what its
// colour is (its ICC profile, or its coded colour) into colour. A null image
// when it cannot be decoded here, or when it would take more than
// imaging::kMaxPixels.
QImage read_heif(std::span<const std::uint8_t> bytes, ColourDescription& colour);

}  // namespace fitting::qt
