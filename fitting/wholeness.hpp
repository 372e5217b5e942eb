#pragma once

#include <cstdint>
#include <span>

// Whether a picture's file holds all of its pixels. Decoders take what a cut
// file holds and fill in the rest (libjpeg greys it out, Qt's and WIC's BMP
// readers leave the rows as they were), and a copy of half a photo is no
// copy; so a file is checked before it is fitted.
namespace fitting {

// A JPEG walked by its segment lengths through its entropy-coded data to its
// end-of-image marker.
bool jpeg_is_whole(std::span<const std::uint8_t> bytes);

// An uncompressed BMP (or one with bit fields) whose header's rows all lie
// within the file; an RLE one whose pixels start within it.
bool bmp_is_whole(std::span<const std::uint8_t> bytes);

}  // namespace fitting
