#include "fitting/wholeness.hpp"

#include <cstddef>

#include "imaging/jpeg_segments.hpp"

namespace fitting {
namespace {

std::uint32_t le(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

// libjpeg decodes whatever a cut file holds and greys out the rest, and Qt
// takes that as a picture; a copy of half a photo is no copy. The stream is
// walked by its segment lengths (an Exif thumbnail's own end marker is inside
// a segment and skipped) through the entropy-coded data, where an FF byte is
// always followed by 00 or a restart marker, to the end-of-image marker.
bool jpeg_is_whole(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  if (n < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  std::size_t at = 2;
  for (;;) {
    const auto segment = imaging::jpeg_segment_at(bytes, at);
    if (!segment || segment->marker == 0xD8) return false;
    if (segment->marker == 0xD9) return true;
    at = segment->next;
    if (segment->marker != 0xDA) continue;
    // The scan's data runs to the first marker that is not a restart.
    for (;;) {
      while (at < n && bytes[at] != 0xFF) ++at;
      if (n - at < 2) return false;
      const std::uint8_t next = bytes[at + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
        at += next == 0xFF ? 1 : 2;
        continue;
      }
      break;
    }
  }
}

// Qt's BMP reader stops at the end of a short file and hands back what it
// read, the rest of the rows left as they were. An uncompressed BMP shows
// whether its rows are all there: the header gives where they start, how long
// each is and how many there are. RLE rows carry their own lengths, and a cut
// one is not told apart here.
bool bmp_is_whole(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 26) return false;
  const std::uint64_t pixels_at = le(bytes, 10, 4);
  const std::uint32_t header = le(bytes, 14, 4);
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint32_t bits = 0;
  std::uint32_t compression = 0;
  if (header == 12) {
    width = le(bytes, 18, 2);
    height = le(bytes, 20, 2);
    bits = le(bytes, 24, 2);
  } else {
    if (header < 40 || bytes.size() < 34) return false;
    width = le(bytes, 18, 4);
    const auto rows = static_cast<std::int32_t>(le(bytes, 22, 4));
    // A negative height marks rows stored top first.
    height = static_cast<std::uint64_t>(rows < 0 ? -std::int64_t{rows} : std::int64_t{rows});
    bits = le(bytes, 28, 2);
    compression = le(bytes, 30, 4);
  }
  constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
  if (compression == kRle8 || compression == kRle4) return pixels_at < bytes.size();
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
    return false;
  if (width > (std::uint64_t{1} << 31) || height > (std::uint64_t{1} << 31)) return false;
  const std::uint64_t row = (width * bits + 31) / 32 * 4;
  return pixels_at + row * height <= bytes.size();
}

}  // namespace fitting
