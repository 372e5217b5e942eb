#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fitting/pixels.hpp"
#include "fitting/srgb_profile.hpp"

namespace fitting::win32 {

// Colours turned into sRGB by the system's colour engine (Windows' colour
// management, mscms.dll; under Wine the same Little CMS as the Linux
// program), perceptually, from the picture's own profile to the program's
// sRGB profile (srgb_profile.hpp). Only a profile whose header and tags hold together
// (icc_header.hpp) and whose device colours are those of the pixels reaches
// the engine. WIC's own colour transform is what the fitter falls back on
// where these make nothing: under Wine it copies the values unchanged.

// `srgb` is the sRGB profile they go into, the program's own; where the
// engine takes none of it, the system's sRGB profile instead (the tests give
// a broken one to see that happen).

// The pixels (8-bit BGRA, as pixels.hpp keeps them) from the RGB profile's
// colours into sRGB, their alpha kept. False where the engine makes no
// transform of them; the pixels are then as they were.
bool rgb_into_srgb(std::span<const std::uint8_t> profile, Pixels& pixels,
                   std::span<const std::uint8_t> srgb = srgb_profile());

// Inks (8 bits an ink, C, M, Y and K in this order, 0 for none), through the
// CMYK profile, as opaque sRGB pixels. Nothing where the engine makes no
// transform of them or the inks are not width x height.
std::optional<Pixels> inks_into_srgb(std::span<const std::uint8_t> profile,
                                     std::span<const std::uint8_t> inks, std::uint32_t width,
                                     std::uint32_t height,
                                     std::span<const std::uint8_t> srgb = srgb_profile());

// Windows' own press profile (SWOP, RSWOP.icm in the system's colour folder),
// for CMYK pictures that carry none; nothing where the system has none (Wine
// has none).
std::optional<std::vector<std::uint8_t>> press_profile();

}  // namespace fitting::win32
