#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "imaging/formats/known_format.hpp"

namespace imaging {

// Whether the file begins with a TIFF's byte order mark ("II" or "MM").
bool has_tiff_byte_order(std::span<const std::uint8_t> start);

// A TIFF of either byte order, classic (42) or BigTIFF (43).
bool is_tiff(std::span<const std::uint8_t> start);

inline constexpr std::array<std::string_view, 2> kTiffExtensions{".tif", ".tiff"};

inline constexpr KnownFormat kTiffFormat{.format = Format::tiff,
                                         .extensions = kTiffExtensions,
                                         .sniff = is_tiff,
                                         .colour = ColourPlace::tiff_directory};

}  // namespace imaging
