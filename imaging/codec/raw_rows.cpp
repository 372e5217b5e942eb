/*
 * Converts between bilevel images, one byte per pixel, and packed rows of one bit per pixel, with
 * both directions sharing one row length.
 */
#include "imaging/codec/raw_rows.hpp"

namespace imaging {

// Rounds up to whole bytes: 8 pixels take 1, 9 take 2. Widening first keeps + 7 from wrapping at
// 32 bits where size_t is wider.
std::size_t row_bytes_1(std::uint32_t width) { return (std::size_t{width} + 7) / 8; }

std::expected<void, Error> decode_rows_1(std::span<const std::uint8_t> rows, Image& image) {
  const std::size_t stride = row_bytes_1(image.width);
  // Checked once for the whole picture, so the loops can index rows freely; surplus bytes are
  // ignored.
  if (rows.size() < std::uint64_t{stride} * image.height) return std::unexpected(Error::truncated);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* row = rows.data() + std::size_t{y} * stride;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // Pixel 10 is in byte 1, shifted down by 5.
      const bool white = (row[x / 8] >> (7 - x % 8)) & 1;
      image.at(x, y) = white ? 255 : 0;
    }
  }
  return {};
}

std::vector<std::uint8_t> encode_rows_1(const Image& image) {
  const std::size_t stride = row_bytes_1(image.width);
  std::vector<std::uint8_t> rows(stride * image.height, 0);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::uint8_t* row = rows.data() + std::size_t{y} * stride;
    for (std::uint32_t x = 0; x < image.width; ++x) {
      // Any nonzero pixel becomes white, so 1 comes back from decoding as 255.
      if (image.at(x, y) != 0) row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
  }
  return rows;
}

}  // namespace imaging
