// The raw (binary) Netpbm formats: PBM "P4", PGM "P5" and PPM "P6". One reader
// serves all three, as they share the text header: the magic, then width and
// height (and, for P5 and P6, the largest sample value) as decimal numbers
// separated by whitespace, where "#" starts a comment that runs to the end of
// the line. The header ends with the one blank after its last number (a
// comment there runs to its line's end first); the raster starts after it.
// Layout: the Netpbm manual pages pbm(5), pgm(5) and ppm(5).
#include "imaging/formats/netpbm.hpp"

#include <cstdint>

namespace imaging {
namespace {

// A header is a few dozen bytes; a longer one is comments without end.
constexpr std::uint64_t kLongestHeader = 1 << 20;
constexpr std::uint32_t kLargestDimension = 0x7FFFFFFF;
constexpr std::uint32_t kLargestMaxval = 65535;

bool accept(std::span<const std::uint8_t> prefix) {
  return prefix.size() >= 2 && prefix[0] == 'P' && prefix[1] >= '4' && prefix[1] <= '6';
}

bool is_blank(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Reads one decimal number at offset after any blanks and comments, and leaves
// offset on the byte that ends it, which must be a blank or a comment.
std::expected<std::uint32_t, Error> read_number(HeaderReader& reader, std::uint64_t& offset) {
  for (;;) {
    if (offset > kLongestHeader) return std::unexpected(Error::malformed);
    const auto c = reader.u8(offset);
    if (!c) return std::unexpected(c.error());
    if (is_blank(*c)) {
      ++offset;
    } else if (*c == '#') {
      for (;;) {
        ++offset;
        if (offset > kLongestHeader) return std::unexpected(Error::malformed);
        const auto d = reader.u8(offset);
        if (!d) return std::unexpected(d.error());
        if (*d == '\n' || *d == '\r') break;
      }
    } else if (is_digit(*c)) {
      break;
    } else {
      return std::unexpected(Error::malformed);
    }
  }
  std::uint32_t value = 0;
  for (;;) {
    // Leading zeros keep the value small, so the length needs its own bound.
    if (offset > kLongestHeader) return std::unexpected(Error::malformed);
    const auto c = reader.u8(offset);
    if (!c) return std::unexpected(c.error());
    if (!is_digit(*c)) {
      if (!is_blank(*c) && *c != '#') return std::unexpected(Error::malformed);
      return value;
    }
    const std::uint32_t digit = *c - '0';
    if (value > (kLargestDimension - digit) / 10) return std::unexpected(Error::too_large);
    value = value * 10 + digit;
    ++offset;
  }
}

// Passes over the byte that ends the header's last number, which read_number
// left offset on, and over the rest of the line if that byte starts a comment.
std::expected<void, Error> read_header_end(HeaderReader& reader, std::uint64_t offset) {
  const auto c = reader.u8(offset);
  if (!c) return std::unexpected(c.error());
  if (*c != '#') return {};
  for (;;) {
    ++offset;
    if (offset > kLongestHeader) return std::unexpected(Error::malformed);
    const auto d = reader.u8(offset);
    if (!d) return std::unexpected(d.error());
    if (*d == '\n' || *d == '\r') return {};
  }
}

std::expected<ImageHeader, Error> read_header(HeaderReader& reader) {
  std::uint64_t offset = 2;
  const auto magic = reader.u8(1);
  if (!magic) return std::unexpected(magic.error());
  const auto after_magic = reader.u8(offset);
  if (!after_magic) return std::unexpected(after_magic.error());
  if (!is_blank(*after_magic) && *after_magic != '#') return std::unexpected(Error::malformed);
  const auto width = read_number(reader, offset);
  if (!width) return std::unexpected(width.error());
  const auto height = read_number(reader, offset);
  if (!height) return std::unexpected(height.error());
  // A bitmap (P4) has no largest sample value; greyscale and colour have one.
  if (*magic != '4') {
    const auto maxval = read_number(reader, offset);
    if (!maxval) return std::unexpected(maxval.error());
    if (*maxval == 0 || *maxval > kLargestMaxval) return std::unexpected(Error::malformed);
  }
  if (const auto end = read_header_end(reader, offset); !end) return std::unexpected(end.error());
  return ImageHeader{*width, *height};
}

}  // namespace

const HeaderDriver& netpbm_driver() {
  static constexpr HeaderDriver driver{
      .name = "PPM", .accept = accept, .read_header = read_header, .format = Format::netpbm};
  return driver;
}

}  // namespace imaging
