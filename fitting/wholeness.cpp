#include "fitting/wholeness.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "imaging/jpeg_segments.hpp"

namespace fitting {
namespace {

std::uint32_t le(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

std::uint64_t ceil_div(std::uint64_t n, std::uint64_t d) { return (n + d - 1) / d; }

// How many 8 x 8 blocks a frame header (SOF0, SOF1 or SOF2: DCT with Huffman
// codes, not hierarchical) says its components hold; nothing for any other
// frame, or one whose header says too little to tell.
std::optional<std::uint64_t> blocks_in_frame(std::uint8_t marker,
                                             std::span<const std::uint8_t> payload) {
  if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2) return std::nullopt;
  if (payload.size() < 6) return std::nullopt;
  const std::uint64_t height = std::uint64_t{payload[1]} << 8 | payload[2];
  const std::uint64_t width = std::uint64_t{payload[3]} << 8 | payload[4];
  const std::size_t components = payload[5];
  if (components == 0 || payload.size() < 6 + 3 * components) return std::nullopt;
  std::uint64_t most_across = 0;
  std::uint64_t most_down = 0;
  for (std::size_t i = 0; i < components; ++i) {
    most_across = std::max<std::uint64_t>(most_across, payload[7 + 3 * i] >> 4);
    most_down = std::max<std::uint64_t>(most_down, payload[7 + 3 * i] & 0x0F);
  }
  if (most_across == 0 || most_down == 0) return std::nullopt;
  std::uint64_t blocks = 0;
  for (std::size_t i = 0; i < components; ++i) {
    const std::uint64_t across = payload[7 + 3 * i] >> 4;
    const std::uint64_t down = payload[7 + 3 * i] & 0x0F;
    blocks += ceil_div(ceil_div(width * across, most_across), 8) *
              ceil_div(ceil_div(height * down, most_down), 8);
  }
  return blocks;
}

}  // namespace

// libjpeg decodes whatever a cut file holds and greys out the rest, and Qt
// takes that as a picture; a copy of half a photo is no copy. The stream is
// walked by its segment lengths (an Exif thumbnail's own end marker is inside
// a segment and skipped) through the entropy-coded data, where an FF byte is
// always followed by 00 or a restart marker, to the end-of-image marker.
// Its scans must also be long enough for the frame its header claims: a
// Huffman code is at least one bit, and every block needs one (its DC code),
// so a frame of n blocks takes at least n / 8 bytes of scans; a header that
// claims 60000 x 60000 over a photo's scans falls short by megabytes.
bool jpeg_is_whole(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  if (n < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  std::size_t at = 2;
  std::optional<std::uint64_t> blocks;
  int frames = 0;
  std::uint64_t scanned = 0;
  for (;;) {
    const auto segment = imaging::jpeg_segment_at(bytes, at);
    if (!segment || segment->marker == 0xD8) return false;
    if (segment->marker == 0xD9) return frames != 1 || !blocks || scanned * 8 >= *blocks;
    at = segment->next;
    if (segment->marker >= 0xC0 && segment->marker <= 0xCF && segment->marker != 0xC4 &&
        segment->marker != 0xC8 && segment->marker != 0xCC) {
      ++frames;
      blocks = blocks_in_frame(segment->marker, segment->payload);
    }
    if (segment->marker != 0xDA) continue;
    const std::size_t scan_start = at;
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
    scanned += at - scan_start;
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
