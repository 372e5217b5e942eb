#pragma once

#include <cstdint>
#include <vector>

// The fitting's own pixel work on 8-bit BGRA rows, the layout WIC decodes to
// and Qt's ARGB32 has in memory. Wine's WIC scales only by nearest neighbour
// whatever mode is asked for, and turns a picture only upside down, so the
// program does both itself and gives the same copy on Windows and under Wine.
namespace fitting {

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bgra;  // rows top first, 4 bytes a pixel, no padding
};

// Whether any pixel is less than opaque.
bool has_alpha(const Pixels& pixels);

// The pixels resampled to width x height with a Lanczos filter of three lobes,
// widened by the reduction so that every source pixel counts; colours are
// weighted by their alpha, so transparent pixels lend no colour to their
// neighbours.
Pixels resampled(const Pixels& pixels, std::uint32_t width, std::uint32_t height);

// The pixels laid on white: each colour weighted by its alpha, the rest
// white, every pixel opaque.
Pixels on_white(Pixels pixels);

// The pixels turned upright from Exif orientation 1 to 8.
Pixels oriented(Pixels pixels, int orientation);

}  // namespace fitting
