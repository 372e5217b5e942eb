/*
 * Ties JPEG's header driver to its file extensions and the place of its colour data.
 */
#pragma once

#include <array>
#include <string_view>

#include "imaging/formats/known_format.hpp"
#include "imaging/header_drivers.hpp"

namespace imaging {

// Returns the same static object each call, so HeaderDrivers::add can spot a repeat by address.
const HeaderDriver& jpeg_driver();

inline constexpr std::array<std::string_view, 2> kJpegExtensions{".jpg", ".jpeg"};

inline constexpr KnownFormat kJpegFormat{.format = Format::jpeg,
                                         .extensions = kJpegExtensions,
                                         .header = jpeg_driver,
                                         .colour = ColourPlace::jpeg_segments};

}  // namespace imaging
