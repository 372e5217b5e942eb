/*
 * Pairs the BMP header reader with the format's table row; the row sets no sniff, so other_form
 * never answers bmp.
 */
#pragma once

#include <array>
#include <string_view>

#include "imaging/formats/known_format.hpp"
#include "imaging/header_drivers.hpp"

namespace imaging {

const HeaderDriver& bmp_driver();

inline constexpr std::array<std::string_view, 1> kBmpExtensions{".bmp"};

// Holds the function, not a driver object.
inline constexpr KnownFormat kBmpFormat{.format = Format::bmp,
                                        .extensions = kBmpExtensions,
                                        .header = bmp_driver,
                                        .colour = ColourPlace::none};

}  // namespace imaging
