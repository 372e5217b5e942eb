/*
 * Cuts one JPEG segment out of bytes already in memory. InMemory supplies the u8 call that
 * next_jpeg_marker reads through, so the marker walk is the one used on a HeaderReader. Anything
 * cut short yields nullopt.
 */
#include "imaging/jpeg_segments.hpp"

namespace imaging {
namespace {

struct InMemory {
  std::span<const std::uint8_t> bytes;
  std::expected<std::uint8_t, Error> u8(std::uint64_t offset) const {
    if (offset >= bytes.size()) return std::unexpected(Error::truncated);
    return bytes[offset];
  }
};

}  // namespace

std::optional<JpegSegment> jpeg_segment_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  InMemory source{bytes};
  JpegStrays none;
  const auto marker = next_jpeg_marker(source, at, none);
  if (!marker) return std::nullopt;
  JpegSegment segment;
  segment.marker = marker->code;
  segment.next = static_cast<std::size_t>(marker->end);
  if (jpeg_marker_stands_alone(segment.marker)) return segment;
  const std::size_t n = bytes.size();
  const std::size_t length_at = segment.next;
  if (n - length_at < 2) return std::nullopt;
  const std::size_t length = (std::size_t{bytes[length_at]} << 8) | bytes[length_at + 1];
  if (length < 2 || n - length_at < length) return std::nullopt;
  // The length counts its own two bytes: 00 05 gives a payload of 3. The payload is a view into
  // the caller's bytes.
  segment.payload = bytes.subspan(length_at + 2, length - 2);
  segment.next = length_at + length;
  return segment;
}

}  // namespace imaging
