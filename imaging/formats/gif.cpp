// GIF87a and GIF89a: the 6-byte signature and version, then the logical screen
// descriptor, whose first two fields are the 16-bit little-endian width and
// height, and the global colour table if its flag is set. Blocks follow: an
// extension (21, a label, then sub-blocks of a length byte and that many
// bytes, up to an empty one) or an image descriptor (2C and 9 bytes); the
// header is whole once the first image descriptor is. Extensions are skipped
// by their sub-block lengths, so comments and application data before the
// first image cost reads only where they run past the first window.
// Layout: CompuServe's GIF89a document, sections 17 to 24.
#include "imaging/formats/gif.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace imaging {
namespace {

constexpr std::uint64_t kScreenDescriptor = 6;
constexpr std::uint64_t kScreenDescriptorSize = 7;
constexpr std::uint8_t kColourTableFlag = 0x80;
constexpr std::uint8_t kExtension = 0x21;
constexpr std::uint8_t kImageDescriptor = 0x2C;
constexpr std::size_t kImageDescriptorSize = 10;  // the separator included

bool accept(std::span<const std::uint8_t> prefix) {
  static constexpr std::array<std::uint8_t, 6> k87a{'G', 'I', 'F', '8', '7', 'a'};
  static constexpr std::array<std::uint8_t, 6> k89a{'G', 'I', 'F', '8', '9', 'a'};
  if (prefix.size() < 6) return false;
  const auto start = prefix.first(6);
  return std::ranges::equal(start, k87a) || std::ranges::equal(start, k89a);
}

std::expected<ImageHeader, Error> read_header(HeaderReader& reader) {
  const auto screen = reader.bytes(kScreenDescriptor, kScreenDescriptorSize);
  if (!screen) return std::unexpected(screen.error());
  const auto& s = *screen;
  const ImageHeader size{static_cast<std::uint32_t>(s[0] | (s[1] << 8)),
                         static_cast<std::uint32_t>(s[2] | (s[3] << 8))};
  std::uint64_t offset = kScreenDescriptor + kScreenDescriptorSize;
  if ((s[4] & kColourTableFlag) != 0) offset += 3u << ((s[4] & 0x07) + 1);
  for (;;) {
    const auto block = reader.u8(offset);
    if (!block) return std::unexpected(block.error());
    if (*block == kImageDescriptor) {
      const auto descriptor = reader.bytes(offset, kImageDescriptorSize);
      if (!descriptor) return std::unexpected(descriptor.error());
      return size;
    }
    // Anything else, the trailer (3B) among it, leaves the file without an image.
    if (*block != kExtension) return std::unexpected(Error::malformed);
    offset += 2;  // the introducer and the label
    for (;;) {
      const auto length = reader.u8(offset);
      if (!length) return std::unexpected(length.error());
      offset += 1 + std::uint64_t{*length};
      if (*length == 0) break;
    }
  }
}

}  // namespace

const HeaderDriver& gif_driver() {
  static constexpr HeaderDriver driver{
      .name = "GIF", .accept = accept, .read_header = read_header, .format = Format::gif};
  return driver;
}

}  // namespace imaging
