#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "imaging/formats/known_format.hpp"

namespace imaging {

// An ISO media file whose "ftyp" box names an AVIF brand anywhere (often
// beside HEIF's "mif1").
bool is_avif(std::span<const std::uint8_t> start);

inline constexpr std::array<std::string_view, 1> kAvifExtensions{".avif"};

inline constexpr KnownFormat kAvifFormat{.format = Format::avif,
                                         .extensions = kAvifExtensions,
                                         .sniff = is_avif,
                                         .colour = ColourPlace::heif_boxes};

}  // namespace imaging
