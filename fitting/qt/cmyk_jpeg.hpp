#pragma once

#include <QImage>
#include <cstdint>
#include <span>

#include "fitting/colour_description.hpp"
#include "fitting/fitter.hpp"

namespace fitting::qt {

// Whether the JPEG's frame holds four components: CMYK (or YCCK) inks, as
// print shops save, which a reader of RGB turns into colours without their
// profile.
bool is_cmyk_jpeg(std::span<const std::uint8_t> jpeg);

// A CMYK JPEG decoded by libjpeg at the largest of its reductions that still
// covers stored_target, its inks turned into sRGB (its own profile, or the
// press profile: cmyk_inks.hpp); values stored inverted, as Adobe's writers
// store them (told by the APP14 marker), are read so. Still as stored:
// neither turned nor scaled. A null image where the data runs out, the profile is no CMYK one,
// or the decoded picture would take more than imaging::kMaxPixels.
QImage cmyk_jpeg_in_srgb(std::span<const std::uint8_t> jpeg, const ColourDescription& colour,
                         Size stored_target);

}  // namespace fitting::qt
