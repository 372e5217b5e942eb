/*
 * Tells WebP files by their first bytes and records where their colour profile lies.
 */
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "imaging/formats/known_format.hpp"

namespace imaging {

// A RIFF file of form "WEBP".
bool is_webp(std::span<const std::uint8_t> start);

inline constexpr std::array<std::string_view, 1> kWebpExtensions{".webp"};

// With header left null, the survey gets no size from this entry; is_webp is false for fewer than
// 12 bytes.
inline constexpr KnownFormat kWebpFormat{.format = Format::webp,
                                         .extensions = kWebpExtensions,
                                         .sniff = is_webp,
                                         .colour = ColourPlace::riff_iccp};

}  // namespace imaging
