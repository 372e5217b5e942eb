/*
 * Builds a complete BMP in memory: it checks the sizes, then appends the 14-byte file header, the
 * 108-byte info header and the rows to one vector. Header fields go through put_le in file order,
 * so dropping or moving one shifts the fields after it.
 */
#include "fitting/bmp_writer.hpp"

namespace fitting {
namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

// The rows are stored bottom first.
std::optional<std::vector<std::uint8_t>> bmp_with_alpha(std::uint32_t width, std::uint32_t height,
                                                        std::span<const std::uint8_t> bgra) {
  constexpr std::uint32_t kFileHeader = 14, kInfoHeader = 108;
  const std::uint64_t pixels = std::uint64_t{width} * height * 4;
  // The file's size field has 32 bits, so the pixels and the 122 header bytes must fit in it
  // together.
  if (width == 0 || height == 0 || bgra.size() != pixels ||
      pixels > 0xFFFFFFFFu - kFileHeader - kInfoHeader)
    return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(kFileHeader + kInfoHeader + pixels);
  out.push_back('B');
  out.push_back('M');
  put_le(out, static_cast<std::uint32_t>(kFileHeader + kInfoHeader + pixels), 4);
  put_le(out, 0, 4);                          // reserved
  put_le(out, kFileHeader + kInfoHeader, 4);  // where the pixels start
  put_le(out, kInfoHeader, 4);
  put_le(out, width, 4);
  // A positive height declares the rows bottom first, which the loop at the end has to match.
  put_le(out, height, 4);
  put_le(out, 1, 2);   // planes
  put_le(out, 32, 2);  // bits a pixel
  put_le(out, 3, 4);   // BI_BITFIELDS
  put_le(out, static_cast<std::uint32_t>(pixels), 4);
  put_le(out, 2835, 4);  // 72 dpi across
  put_le(out, 2835, 4);  // and down
  put_le(out, 0, 4);     // colours used
  put_le(out, 0, 4);     // colours important
  for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
    put_le(out, mask, 4);
  put_le(out, 0x73524742, 4);             // 'sRGB'
  // 74 bytes are written by here; resize adds 48 zero bytes to reach 122.
  out.resize(kFileHeader + kInfoHeader);  // the endpoints and gammas, unused with sRGB
  const std::size_t row = std::size_t{width} * 4;
  // The test comes before the decrement, so the unsigned y still reaches row 0 and then stops.
  for (std::uint32_t y = height; y-- > 0;) {
    const auto line = bgra.subspan(std::size_t{y} * row, row);
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

}  // namespace fitting
