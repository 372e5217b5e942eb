#include "imaging/other_forms.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace imaging {
namespace {

bool has(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
  return bytes.size() >= at + text.size() &&
         std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The brands of an "ftyp" box that name a HEIF still picture (its HEVC kinds
// and the brand of every image file, "mif1", with its sequence form) and an
// AVIF one.
constexpr std::array<std::string_view, 10> kHeifBrands{"heic", "heix", "hevc", "hevx", "heim",
                                                       "heis", "hevm", "hevs", "mif1", "msf1"};
constexpr std::array<std::string_view, 2> kAvifBrands{"avif", "avis"};

bool among(std::span<const std::uint8_t> bytes, std::size_t at,
           std::span<const std::string_view> brands) {
  return std::ranges::any_of(brands, [&](std::string_view brand) { return has(bytes, at, brand); });
}

// The box's size comes first, big-endian, then its type; the major brand, a
// minor version, then compatible brands to the box's end. An AVIF picture
// names "avif" somewhere among them, often beside "mif1"; a file whose brands
// name neither form is no picture of either.
Format iso_media_form(std::span<const std::uint8_t> bytes) {
  if (!has(bytes, 4, "ftyp") || bytes.size() < 16) return Format::unknown;
  const std::uint32_t size = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                             (std::uint32_t{bytes[2]} << 8) | bytes[3];
  if (size < 16) return Format::unknown;
  const std::size_t end = std::min<std::size_t>(size, bytes.size());
  bool heif = false;
  for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
    if (among(bytes, at, kAvifBrands)) return Format::avif;
    heif = heif || among(bytes, at, kHeifBrands);
  }
  return heif ? Format::heif : Format::unknown;
}

}  // namespace

Format other_form(std::span<const std::uint8_t> prefix) {
  const auto bytes = prefix.first(std::min(prefix.size(), kOtherFormPrefix));
  if (has(bytes, 0, "RIFF") && has(bytes, 8, "WEBP")) return Format::webp;
  if (has(bytes, 0, "II") || has(bytes, 0, "MM")) {
    const bool little = bytes[0] == 'I';
    if (bytes.size() >= 4) {
      const unsigned version = little ? bytes[2] | (bytes[3] << 8) : (bytes[2] << 8) | bytes[3];
      if (version == 42 || version == 43) return Format::tiff;
    }
    return Format::unknown;
  }
  return iso_media_form(bytes);
}

Format other_form(ByteSource& source) {
  std::array<std::uint8_t, kOtherFormPrefix> prefix{};
  const std::size_t n = source.read_at(0, prefix);
  return other_form(std::span<const std::uint8_t>(prefix).first(n));
}

}  // namespace imaging
