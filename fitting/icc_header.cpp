/*
 * Decodes the big-endian fields of an ICC profile's header and walks its tag table, giving the
 * colour space and declared length only once every check has passed. The checks run in order, each
 * bounding the reads or subtractions after it.
 */
#include "fitting/icc_header.hpp"

namespace fitting {
namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kTagEntrySize = 12;

// Does no bounds check: the caller must know that four bytes exist from at on.
std::uint32_t be32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

constexpr std::uint32_t fourcc(const char (&text)[5]) {
  return std::uint32_t(static_cast<unsigned char>(text[0])) << 24 |
         std::uint32_t(static_cast<unsigned char>(text[1])) << 16 |
         std::uint32_t(static_cast<unsigned char>(text[2])) << 8 |
         std::uint32_t(static_cast<unsigned char>(text[3]));
}

IccSpace space_of(std::uint32_t signature) {
  switch (signature) {
    case fourcc("RGB "):
      return IccSpace::rgb;
    case fourcc("CMYK"):
      return IccSpace::cmyk;
    case fourcc("GRAY"):
      return IccSpace::gray;
    default:
      return IccSpace::other;
  }
}

}  // namespace

std::optional<IccHeader> icc_header(std::span<const std::uint8_t> profile) {
  if (profile.size() < kHeaderSize + 4) return std::nullopt;
  // From here the declared size is the limit, so bytes after it are tolerated but no tag may reach
  // them.
  const std::size_t size = be32(profile, 0);
  if (size < kHeaderSize + 4 || size > profile.size() || size > kLargestProfile ||
      be32(profile, 36) != fourcc("acsp")) {
    return std::nullopt;
  }
  const std::uint32_t connection = be32(profile, 20);
  if (connection != fourcc("XYZ ") && connection != fourcc("Lab ")) return std::nullopt;
  // Within kLargestProfile, so no sum below can overflow.
  const std::size_t tags = be32(profile, kHeaderSize);
  // Whole entries that fit: a size of 156 leaves 24 bytes, so at most 2 tags.
  if (tags > (size - kHeaderSize - 4) / kTagEntrySize) return std::nullopt;
  for (std::size_t i = 0; i < tags; ++i) {
    const std::size_t entry = kHeaderSize + 4 + i * kTagEntrySize;
    const std::size_t offset = be32(profile, entry + 4);
    const std::size_t length = be32(profile, entry + 8);
    // Testing offset first keeps size - offset from wrapping.
    if (offset > size || length > size - offset) return std::nullopt;
  }
  return IccHeader{space_of(be32(profile, 16)), size};
}

}  // namespace fitting
