// Windows and OS/2 bitmaps: a 14-byte file header starting "BM", then a bitmap
// information header whose first 32-bit field is its own length. The 12-byte
// OS/2 1.x core header holds 16-bit width and height; every longer header
// (OS/2 2.x, Windows BITMAPINFOHEADER and its V4/V5 successors) holds them as
// signed 32-bit fields, where a negative height marks rows stored top-down.
// Layout: Microsoft's "Bitmap Storage" documentation.
#include "imaging/bmp.hpp"

#include <cstdint>
#include <cstdlib>

namespace imaging {
namespace {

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

std::expected<ImageHeader, Error> read_header(HeaderReader& reader) {
  const auto size = reader.le32(kInfoHeaderOffset);
  if (!size) return std::unexpected(size.error());
  if (*size == kCoreHeaderSize) {
    const auto width = reader.le16(kInfoHeaderOffset + 4);
    const auto height = reader.le16(kInfoHeaderOffset + 6);
    if (!width || !height) return std::unexpected(Error::truncated);
    return ImageHeader{*width, *height};
  }
  // Any other length is no bitmap: a text file that happens to begin with "BM"
  // would otherwise have its words read as a size.
  const bool known = (*size >= kShortestLongHeaderSize && *size <= kLongestOs2HeaderSize) ||
                     *size == kV4HeaderSize || *size == kV5HeaderSize;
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

}  // namespace

const FormatDriver& bmp_driver() {
  static constexpr FormatDriver driver{"BMP", accept, read_header};
  return driver;
}

}  // namespace imaging
