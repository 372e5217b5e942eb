/*
 * Pairs the GIF header reader with the format's table row, which has a header driver and no sniff.
 */
#pragma once

#include <array>
#include <string_view>

#include "imaging/formats/known_format.hpp"
#include "imaging/header_drivers.hpp"

namespace imaging {

// Each call returns the same static object, so the reference stays valid.
const HeaderDriver& gif_driver();

inline constexpr std::array<std::string_view, 1> kGifExtensions{".gif"};

inline constexpr KnownFormat kGifFormat{.format = Format::gif,
                                        .extensions = kGifExtensions,
                                        .header = gif_driver,
                                        .colour = ColourPlace::none};

}  // namespace imaging
