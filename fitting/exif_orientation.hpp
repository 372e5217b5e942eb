#pragma once

#include <cstdint>
#include <span>

namespace fitting {

// How a JPEG's pixels are to be turned to stand upright: the Exif orientation
// tag (274) of the first Exif block, 1 to 8 as TIFF numbers them (1 upright,
// 6 turned a quarter clockwise to be seen, 8 a quarter anticlockwise). 1 when
// the file has no such tag, or holds a value outside 1 to 8. Reads only the
// marker segments before the first scan, each within its own length.
int exif_orientation(std::span<const std::uint8_t> jpeg);

}  // namespace fitting
