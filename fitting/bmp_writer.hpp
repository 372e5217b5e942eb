#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fitting {

// A 32-bit BMP with a BITMAPV4HEADER whose masks name the alpha byte, as
// Windows and ImageMagick read it, of pixels given as rows top first, each
// pixel B, G, R, A, without padding. Nothing where they do not fill width x
// height or the file would pass 4 GiB.
std::optional<std::vector<std::uint8_t>> bmp_with_alpha(std::uint32_t width, std::uint32_t height,
                                                        std::span<const std::uint8_t> bgra);

}  // namespace fitting
