// JPEG (JFIF, Exif, Adobe): a stream of marker segments from the start-of-image
// marker FF D8 to the first start-of-scan. Each segment is FF, a marker byte
// and, for all but the standalone markers, a 16-bit big-endian length that
// counts itself; the frame header (any SOFn) holds the precision, then the
// height and the width. A hierarchical picture starts with a DHP segment of the
// same layout that gives the size of the whole picture, while its first frame
// may be a reduced-resolution one. Segments are skipped by their lengths, so an
// Exif block with a thumbnail costs at most one positioned read, never a read
// through it; the header is whole once the scan header is.
// Layout: ITU-T T.81, annex B.
#include "imaging/formats/jpeg.hpp"

#include <cstdint>
#include <optional>

#include "imaging/jpeg_segments.hpp"

namespace imaging {
namespace {

constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kHierarchicalProgression = 0xDE;
constexpr std::uint8_t kLargestScanComponents = 4;
// Bytes between segments that are no marker are passed over, as
// libjpeg-turbo passes over them and shows the picture, up to this many in one
// file (see JpegStrays).
constexpr std::uint64_t kLongestStray = 1 << 20;

bool accept(std::span<const std::uint8_t> prefix) { return !prefix.empty() && prefix[0] == 0xFF; }

// SOF0..SOF15 less the three markers that share their range: DHT (C4), JPG (C8)
// and DAC (CC).
bool is_frame_header(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// SOF5..SOF7 and SOF13..SOF15: the frames of a hierarchical picture.
bool is_hierarchical(std::uint8_t marker) {
  return (marker >= 0xC5 && marker <= 0xC7) || marker >= 0xCD;
}

// A frame header or a DHP segment, from its length field on: precision, height,
// width, then three bytes for each component, which must fill the segment.
std::expected<ImageHeader, Error> read_frame(HeaderReader& reader, std::uint64_t offset,
                                             std::uint16_t length) {
  if (length < 8) return std::unexpected(Error::malformed);
  const auto frame = reader.bytes(offset + 2, 6);
  if (!frame) return std::unexpected(frame.error());
  const auto& f = *frame;
  const std::uint8_t components = f[5];
  if (components == 0 || length != 8 + 3 * components) return std::unexpected(Error::malformed);
  // The component table too belongs to the header.
  if (const auto end = reader.u8(offset + length - 1); !end) return std::unexpected(end.error());
  return ImageHeader{static_cast<std::uint32_t>((f[3] << 8) | f[4]),
                     static_cast<std::uint32_t>((f[1] << 8) | f[2])};
}

// The scan header, from its length field on: the number of components, two
// bytes for each, and three more bytes of spectral selection and approximation.
std::expected<void, Error> read_scan_header(HeaderReader& reader, std::uint64_t offset,
                                            std::uint16_t length) {
  const auto components = reader.u8(offset + 2);
  if (!components) return std::unexpected(components.error());
  if (*components == 0 || *components > kLargestScanComponents || length != 6 + 2 * *components) {
    return std::unexpected(Error::malformed);
  }
  if (const auto end = reader.u8(offset + length - 1); !end) return std::unexpected(end.error());
  return {};
}

std::expected<ImageHeader, Error> read_header(HeaderReader& reader) {
  const auto soi = reader.u8(1);
  if (!soi) return std::unexpected(soi.error());
  if (*soi != kStartOfImage) return std::unexpected(Error::malformed);
  std::uint64_t offset = 2;
  JpegStrays strays{kLongestStray};
  std::optional<ImageHeader> frame;
  std::optional<ImageHeader> whole_picture;  // from DHP
  for (;;) {
    // Most segments follow the one before with no fill bytes and nothing
    // stray between: the marker is read here, from the window, and the walk
    // that passes over such bytes is taken only where there are some.
    std::expected<JpegMarker, Error> marker;
    const auto next = reader.bytes(offset, 2);
    if (next && (*next)[0] == 0xFF && (*next)[1] != 0xFF && (*next)[1] != 0) {
      marker = JpegMarker{(*next)[1], offset + 2};
    } else {
      marker = next_jpeg_marker(reader, offset, strays);
    }
    if (!marker) return std::unexpected(marker.error());
    offset = marker->end;
    if (marker->code == kStartOfImage || marker->code == kEndOfImage) {
      return std::unexpected(Error::malformed);  // no scan before the image ends
    }
    if (jpeg_marker_stands_alone(marker->code)) continue;
    const auto length = reader.be16(offset);
    if (!length) return std::unexpected(length.error());
    if (*length < 2) return std::unexpected(Error::malformed);
    if (marker->code == kStartOfScan) {
      if (!frame) return std::unexpected(Error::malformed);  // a scan of no frame
      if (const auto scan = read_scan_header(reader, offset, *length); !scan) {
        return std::unexpected(scan.error());
      }
      return whole_picture ? *whole_picture : *frame;
    }
    if (is_frame_header(marker->code)) {
      // One frame before the first scan; a DHP announces a hierarchical one.
      if (frame || (whole_picture && !is_hierarchical(marker->code))) {
        return std::unexpected(Error::malformed);
      }
      const auto size = read_frame(reader, offset, *length);
      if (!size) return std::unexpected(size.error());
      frame = *size;
    } else if (marker->code == kHierarchicalProgression) {
      if (frame || whole_picture) return std::unexpected(Error::malformed);
      const auto size = read_frame(reader, offset, *length);
      if (!size) return std::unexpected(size.error());
      whole_picture = *size;
    }
    offset += *length;
  }
}

}  // namespace

const HeaderDriver& jpeg_driver() {
  static constexpr HeaderDriver driver{
      .name = "JPEG", .accept = accept, .read_header = read_header, .format = Format::jpeg};
  return driver;
}

}  // namespace imaging
