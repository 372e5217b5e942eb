// Exif in JPEG: an APP1 segment ("Exif\0\0") that holds a TIFF structure (Exif
// 2.32 section 4.5; TIFF 6.0 section 2): a byte-order mark, 42, the offset of
// the first IFD, and in it 12-byte entries of tag, type, count and value.
#include "fitting/exif_orientation.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "imaging/jpeg_segments.hpp"

namespace fitting {
namespace {

constexpr std::uint16_t kOrientationTag = 274;
constexpr std::uint16_t kShortType = 3;

// A TIFF structure in one byte order, every read checked against its end.
class Tiff {
 public:
  Tiff(std::span<const std::uint8_t> bytes, bool little) : bytes_(bytes), little_(little) {}

  std::optional<std::uint16_t> u16(std::size_t at) const {
    if (at > bytes_.size() || bytes_.size() - at < 2) return std::nullopt;
    const unsigned a = bytes_[at];
    const unsigned b = bytes_[at + 1];
    return static_cast<std::uint16_t>(little_ ? a | b << 8 : a << 8 | b);
  }
  std::optional<std::uint32_t> u32(std::size_t at) const {
    const auto first = u16(at);
    const auto second = u16(at + 2);
    if (!first || !second) return std::nullopt;
    return little_ ? std::uint32_t{*second} << 16 | *first : std::uint32_t{*first} << 16 | *second;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool little_;
};

int orientation_in_tiff(std::span<const std::uint8_t> tiff_bytes) {
  if (tiff_bytes.size() < 8) return 1;
  bool little;
  if (tiff_bytes[0] == 'I' && tiff_bytes[1] == 'I') {
    little = true;
  } else if (tiff_bytes[0] == 'M' && tiff_bytes[1] == 'M') {
    little = false;
  } else {
    return 1;
  }
  const Tiff tiff(tiff_bytes, little);
  if (tiff.u16(2) != 42) return 1;
  const auto ifd = tiff.u32(4);
  if (!ifd) return 1;
  const auto count = tiff.u16(*ifd);
  if (!count) return 1;
  // The entries are read one by one, so a count larger than the bytes ends
  // at the first entry that is not there.
  for (std::size_t i = 0; i < *count; ++i) {
    const std::size_t entry = std::size_t{*ifd} + 2 + 12 * i;
    const auto tag = tiff.u16(entry);
    const auto type = tiff.u16(entry + 2);
    const auto values = tiff.u32(entry + 4);
    const auto value = tiff.u16(entry + 8);
    if (!tag || !type || !values || !value) return 1;
    if (*tag != kOrientationTag) continue;
    if (*type != kShortType || *values != 1 || *value < 1 || *value > 8) return 1;
    return *value;
  }
  return 1;
}

}  // namespace

int exif_orientation(std::span<const std::uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return 1;
  constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  for (auto segment = imaging::jpeg_segment_at(jpeg, 2); segment;
       segment = imaging::jpeg_segment_at(jpeg, segment->next)) {
    // The first scan or the end: the Exif block comes before both.
    if (segment->marker == 0xDA || segment->marker == 0xD9) return 1;
    const auto payload = segment->payload;
    if (segment->marker == 0xE1 && payload.size() >= sizeof kExif &&
        std::equal(payload.begin(), payload.begin() + sizeof kExif, kExif)) {
      return orientation_in_tiff(payload.subspan(sizeof kExif));
    }
  }
  return 1;
}

}  // namespace fitting
