#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <span>

#include "fitting/colour_description.hpp"

namespace fitting::qt {

// A TIFF whose first picture holds CMYK inks (as print shops and prepress
// scanners save them), 8 or 16 bits an ink, in strips or tiles with the inks
// of a pixel together: decoded by libtiff for the program itself at full
// size, its inks turned into sRGB (its own profile, or the press profile:
// cmyk_inks.hpp); still as stored, neither turned nor scaled. Nothing where
// the picture is not of that kind (Qt reads it as it does); a null image where
// libtiff reports an error (data missing or damaged), no profile converts it,
// or it would take more than imaging::kMaxPixels.
std::optional<QImage> cmyk_tiff_in_srgb(std::span<const std::uint8_t> tiff,
                                        const ColourDescription& colour);

}  // namespace fitting::qt
