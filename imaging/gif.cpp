// GIF87a and GIF89a: the 6-byte signature and version, then the logical screen
// descriptor, whose first two fields are the 16-bit little-endian width and
// height. Layout: CompuServe's GIF89a document, section 18.
#include "imaging/gif.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace imaging {
namespace {

bool accept(std::span<const std::uint8_t> prefix) {
  static constexpr std::array<std::uint8_t, 6> k87a{'G', 'I', 'F', '8', '7', 'a'};
  static constexpr std::array<std::uint8_t, 6> k89a{'G', 'I', 'F', '8', '9', 'a'};
  if (prefix.size() < 6) return false;
  const auto start = prefix.first(6);
  return std::ranges::equal(start, k87a) || std::ranges::equal(start, k89a);
}

std::expected<ImageHeader, Error> read_header(HeaderReader& reader) {
  const auto width = reader.le16(6);
  const auto height = reader.le16(8);
  if (!width || !height) return std::unexpected(Error::truncated);
  return ImageHeader{*width, *height};
}

}  // namespace

const FormatDriver& gif_driver() {
  static constexpr FormatDriver driver{"GIF", accept, read_header};
  return driver;
}

}  // namespace imaging
