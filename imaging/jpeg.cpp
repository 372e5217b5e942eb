// JPEG (JFIF, Exif, Adobe): a stream of marker segments from the start-of-image
// marker FF D8 to the first start-of-scan. Each segment is FF, a marker byte
// and, for all but the standalone markers, a 16-bit big-endian length that
// counts itself; the frame header (any SOFn) holds the precision, then the
// height and the width. Segments are skipped by their lengths, so an Exif block
// with a thumbnail costs at most one positioned read, never a read through it.
// Layout: ITU-T T.81, annex B.
#include "imaging/jpeg.hpp"

#include <cstdint>

namespace imaging {
namespace {

constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;

bool accept(std::span<const std::uint8_t> prefix) { return !prefix.empty() && prefix[0] == 0xFF; }

// SOF0..SOF15 less the three markers that share their range: DHT (C4), JPG (C8)
// and DAC (CC).
bool is_frame_header(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool is_standalone(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

std::expected<ImageHeader, Error> read_header(HeaderReader& reader) {
  const auto soi = reader.u8(1);
  if (!soi) return std::unexpected(soi.error());
  if (*soi != kStartOfImage) return std::unexpected(Error::malformed);
  std::uint64_t offset = 2;
  for (;;) {
    auto byte = reader.u8(offset);
    if (!byte) return std::unexpected(byte.error());
    if (*byte != 0xFF) return std::unexpected(Error::malformed);
    // Any number of FF fill bytes may stand before a marker.
    do {
      ++offset;
      byte = reader.u8(offset);
      if (!byte) return std::unexpected(byte.error());
    } while (*byte == 0xFF);
    const std::uint8_t marker = *byte;
    ++offset;
    if (is_standalone(marker)) continue;
    if (marker == kStartOfImage || marker == kEndOfImage || marker == kStartOfScan || marker == 0) {
      return std::unexpected(Error::malformed);  // no frame header before the image data
    }
    const auto length = reader.be16(offset);
    if (!length) return std::unexpected(length.error());
    if (*length < 2) return std::unexpected(Error::malformed);
    if (is_frame_header(marker)) {
      if (*length < 8) return std::unexpected(Error::malformed);
      const auto frame = reader.bytes(offset + 2, 5);
      if (!frame) return std::unexpected(frame.error());
      const auto& f = *frame;
      return ImageHeader{static_cast<std::uint32_t>((f[3] << 8) | f[4]),
                         static_cast<std::uint32_t>((f[1] << 8) | f[2])};
    }
    offset += *length;
  }
}

}  // namespace

const FormatDriver& jpeg_driver() {
  static constexpr FormatDriver driver{"JPEG", accept, read_header};
  return driver;
}

}  // namespace imaging
