#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imaging {

// The largest raster the layer holds in memory, in pixels (2^28: a picture of
// 16384 x 16384). Readers refuse a size beyond it before they allocate.
inline constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;

// A picture in memory: one byte per pixel, rows top first. Mode "1" is
// bilevel (0 black, 255 white), mode "L" greyscale.
struct Image {
  std::string mode;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  static Image blank(std::string mode, std::uint32_t width, std::uint32_t height) {
    return Image{std::move(mode), width, height,
                 std::vector<std::uint8_t>(std::size_t{width} * height, 0)};
  }
  std::uint8_t& at(std::uint32_t x, std::uint32_t y) { return pixels[std::size_t{y} * width + x]; }
  std::uint8_t at(std::uint32_t x, std::uint32_t y) const {
    return pixels[std::size_t{y} * width + x];
  }
  bool operator==(const Image&) const = default;
};

}  // namespace imaging
