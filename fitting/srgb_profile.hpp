#pragma once

#include <cstdint>
#include <span>

namespace fitting {

// An ICC profile of sRGB (version 4.3, a display's: IEC 61966-2-1's curve
// and primaries, adapted to the profile connection space's D50 white by
// Bradford's transform), as Little CMS makes its own (cmsCreate_sRGBProfile).
// The Windows program turns colours into it through the system's colour
// engine: being of version 4, a perceptual conversion into it compensates
// the black point, as the Linux program's conversion does, where the
// system's own sRGB profile (version 2) makes Little CMS, Wine's engine,
// leave a CMYK profile's black grey.
std::span<const std::uint8_t> srgb_profile();

}  // namespace fitting
