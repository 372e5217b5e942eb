// Windows and OS/2 bitmaps: a 14-byte file header starting "BM", then a bitmap
// information header whose first 32-bit field is its own length. The 12-byte
// OS/2 1.x core header holds 16-bit width and height; every longer header
// (OS/2 2.x, Windows BITMAPINFOHEADER and its V4/V5 successors) holds them as
// signed 32-bit fields, where a negative height marks rows stored top-down.
// The header is whole when the file reaches the pixel data, whose offset the
// file header gives: the info header, and the colour masks and palette that
// may follow it, must all be there.
// Layout: Microsoft's "Bitmap Storage" documentation.
#include "imaging/formats/bmp.hpp"

#include <cstdint>
#include <cstdlib>

namespace imaging {
namespace {

constexpr std::uint64_t kPixelOffsetField = 10;
constexpr std::uint64_t kInfoHeaderOffset = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kShortestLongHeaderSize = 16;
// OS/2 2.x headers may stop after any field up to their full 64 bytes; the
// Windows headers have fixed lengths, 40, 52 and 56 among those, then V4 and V5.
constexpr std::uint32_t kLongestOs2HeaderSize = 64;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;

bool accept(std::span<const std::uint8_t> prefix) {
  return prefix.size() >= 2 && prefix[0] == 'B' && prefix[1] == 'M';
}

std::expected<ImageHeader, Error> read_size(HeaderReader& reader, std::uint32_t info_size) {
  if (info_size == kCoreHeaderSize) {
    const auto width = reader.le16(kInfoHeaderOffset + 4);
    const auto height = reader.le16(kInfoHeaderOffset + 6);
    if (!width || !height) return std::unexpected(Error::truncated);
    return ImageHeader{*width, *height};
  }
  // Any other length is no bitmap: a text file that happens to begin with "BM"
  // would otherwise have its words read as a size.
  const bool known = (info_size >= kShortestLongHeaderSize && info_size <= kLongestOs2HeaderSize) ||
                     info_size == kV4HeaderSize || info_size == kV5HeaderSize;
  if (!known) return std::unexpected(Error::malformed);
  const auto width = reader.le32(kInfoHeaderOffset + 4);
  const auto height = reader.le32(kInfoHeaderOffset + 8);
  if (!width || !height) return std::unexpected(Error::truncated);
  const auto signed_width = static_cast<std::int32_t>(*width);
  const auto signed_height = static_cast<std::int32_t>(*height);
  if (signed_width < 0 || signed_height == INT32_MIN) return std::unexpected(Error::malformed);
  return ImageHeader{static_cast<std::uint32_t>(signed_width),
                     static_cast<std::uint32_t>(std::abs(signed_height))};
}

std::expected<ImageHeader, Error> read_header(HeaderReader& reader) {
  const auto pixel_offset = reader.le32(kPixelOffsetField);
  if (!pixel_offset) return std::unexpected(pixel_offset.error());
  const auto info_size = reader.le32(kInfoHeaderOffset);
  if (!info_size) return std::unexpected(info_size.error());
  const auto size = read_size(reader, *info_size);
  if (!size) return size;
  const std::uint64_t headers_end = kInfoHeaderOffset + *info_size;
  // Pixels that start inside the headers would be read as their own header.
  if (*pixel_offset < headers_end) return std::unexpected(Error::malformed);
  // The last byte before the pixels: every byte up to it is then there too.
  if (const auto last = reader.u8(*pixel_offset - 1); !last) return std::unexpected(last.error());
  return size;
}

}  // namespace

const HeaderDriver& bmp_driver() {
  static constexpr HeaderDriver driver{
      .name = "BMP", .accept = accept, .read_header = read_header, .format = Format::bmp};
  return driver;
}

}  // namespace imaging
