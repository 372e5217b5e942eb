/*
 * Describes the raw Netpbm family as one format, with one header driver for P4, P5 and P6.
 */
#pragma once

#include <array>
#include <string_view>

#include "imaging/formats/known_format.hpp"
#include "imaging/header_drivers.hpp"

namespace imaging {

const HeaderDriver& netpbm_driver();

// The extension need not match the variant: the driver goes by the magic's second byte.
inline constexpr std::array<std::string_view, 4> kNetpbmExtensions{".pbm", ".pgm", ".ppm", ".pnm"};

inline constexpr KnownFormat kNetpbmFormat{.format = Format::netpbm,
                                           .extensions = kNetpbmExtensions,
                                           .header = netpbm_driver,
                                           .colour = ColourPlace::none};

}  // namespace imaging
