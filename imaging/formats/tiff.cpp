// TIFF: the byte order ("II" little-endian, "MM" big-endian), then the
// version in that order: 42, or 43 for BigTIFF.
#include "imaging/formats/tiff.hpp"

#include "imaging/formats/start_bytes.hpp"

namespace imaging {

bool has_tiff_byte_order(std::span<const std::uint8_t> start) {
  return holds_text(start, 0, "II") || holds_text(start, 0, "MM");
}

bool is_tiff(std::span<const std::uint8_t> start) {
  if (!has_tiff_byte_order(start) || start.size() < 4) return false;
  const bool little = start[0] == 'I';
  const unsigned version = little ? start[2] | (start[3] << 8) : (start[2] << 8) | start[3];
  return version == 42 || version == 43;
}

}  // namespace imaging
