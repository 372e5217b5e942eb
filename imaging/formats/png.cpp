// PNG: the 8-byte signature, then chunks of a 32-bit big-endian data length, a
// 4-byte type, the data and a CRC. IHDR comes first and holds the width and the
// height; the chunks before the first IDAT must all be there for the header to
// be whole. They are skipped by their lengths (text and colour-profile chunks
// can be large), so reaching IDAT never means reading through them.
// Layout: the W3C's PNG recommendation, second edition, sections 5 and 11.2.2.
#include "imaging/formats/png.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace imaging {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t kLargestLength = 0x7FFFFFFF;  // the format's own limit
constexpr std::uint32_t kHeaderLength = 13;

bool accept(std::span<const std::uint8_t> prefix) {
  return prefix.size() >= kSignature.size() &&
         std::ranges::equal(prefix.first(kSignature.size()), kSignature);
}

// The CRC of each byte value, so that a header's check costs a lookup a byte
// rather than eight steps.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t crc = n;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    table[n] = crc;
  }
  return table;
}();

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const std::uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool type_is(std::span<const std::uint8_t> type, const char (&name)[5]) {
  return std::equal(type.begin(), type.end(), name);
}

std::expected<ImageHeader, Error> read_header(HeaderReader& reader) {
  // IHDR: length, type, width, height, five one-byte fields, CRC over type and data.
  const auto ihdr = reader.bytes(8, 8 + kHeaderLength + 4);
  if (!ihdr) return std::unexpected(ihdr.error());
  const auto& h = *ihdr;
  auto be32 = [](std::span<const std::uint8_t> b) {
    return (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
           (static_cast<std::uint32_t>(b[2]) << 8) | static_cast<std::uint32_t>(b[3]);
  };
  if (be32(h.subspan(0, 4)) != kHeaderLength || !type_is(h.subspan(4, 4), "IHDR")) {
    return std::unexpected(Error::malformed);
  }
  if (crc32(h.subspan(4, 4 + kHeaderLength)) != be32(h.subspan(8 + kHeaderLength, 4))) {
    return std::unexpected(Error::malformed);
  }
  const std::uint32_t width = be32(h.subspan(8, 4));
  const std::uint32_t height = be32(h.subspan(12, 4));
  if (width > kLargestLength || height > kLargestLength) return std::unexpected(Error::malformed);

  // Every chunk up to the first IDAT must be present in full.
  std::uint64_t offset = 8 + 8 + kHeaderLength + 4;
  for (;;) {
    const auto chunk = reader.bytes(offset, 8);
    if (!chunk) return std::unexpected(chunk.error());
    const std::uint32_t length = be32(chunk->first(4));
    if (length > kLargestLength) return std::unexpected(Error::malformed);
    const auto type = chunk->subspan(4, 4);
    if (type_is(type, "IDAT")) return ImageHeader{width, height};
    if (type_is(type, "IEND") || type_is(type, "IHDR")) return std::unexpected(Error::malformed);
    offset += 8 + std::uint64_t{length} + 4;
  }
}

}  // namespace

const HeaderDriver& png_driver() {
  static constexpr HeaderDriver driver{
      .name = "PNG", .accept = accept, .read_header = read_header, .format = Format::png};
  return driver;
}

}  // namespace imaging
