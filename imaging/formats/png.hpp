/*
 * Ties PNG's header driver to its extension and the chunks that hold its colour data.
 */
#pragma once

#include <array>
#include <string_view>

#include "imaging/formats/known_format.hpp"
#include "imaging/header_drivers.hpp"

namespace imaging {

const HeaderDriver& png_driver();

inline constexpr std::array<std::string_view, 1> kPngExtensions{".png"};

// The sniff stays null because the driver's accept already tests the whole 8-byte signature.
inline constexpr KnownFormat kPngFormat{.format = Format::png,
                                        .extensions = kPngExtensions,
                                        .header = png_driver,
                                        .colour = ColourPlace::png_chunks};

}  // namespace imaging
