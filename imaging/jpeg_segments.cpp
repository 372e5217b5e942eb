#include "imaging/jpeg_segments.hpp"

namespace imaging {
namespace {

bool stands_alone(std::uint8_t marker) {
  return marker == 0x01 || marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7);
}

}  // namespace

std::optional<JpegSegment> jpeg_segment_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  const std::size_t n = bytes.size();
  if (at >= n || bytes[at] != 0xFF) return std::nullopt;
  while (at < n && bytes[at] == 0xFF) ++at;
  if (at >= n || bytes[at] == 0x00) return std::nullopt;
  JpegSegment segment;
  segment.marker = bytes[at++];
  if (stands_alone(segment.marker)) {
    segment.next = at;
    return segment;
  }
  if (n - at < 2) return std::nullopt;
  const std::size_t length = (std::size_t{bytes[at]} << 8) | bytes[at + 1];
  if (length < 2 || n - at < length) return std::nullopt;
  segment.payload = bytes.subspan(at + 2, length - 2);
  segment.next = at + length;
  return segment;
}

}  // namespace imaging
