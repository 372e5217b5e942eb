#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "imaging/formats/known_format.hpp"

namespace imaging {

// An ISO media file whose "ftyp" box names a HEIF brand and no AVIF one.
bool is_heif(std::span<const std::uint8_t> start);

inline constexpr std::array<std::string_view, 2> kHeifExtensions{".heic", ".heif"};

inline constexpr KnownFormat kHeifFormat{.format = Format::heif,
                                         .extensions = kHeifExtensions,
                                         .sniff = is_heif,
                                         .colour = ColourPlace::heif_boxes};

}  // namespace imaging
