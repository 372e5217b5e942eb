#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/byte_source.hpp"
#include "imaging/format.hpp"
#include "imaging/formats/avif.hpp"
#include "imaging/formats/bmp.hpp"
#include "imaging/formats/gif.hpp"
#include "imaging/formats/heif.hpp"
#include "imaging/formats/jpeg.hpp"
#include "imaging/formats/known_format.hpp"
#include "imaging/formats/netpbm.hpp"
#include "imaging/formats/png.hpp"
#include "imaging/formats/tiff.hpp"
#include "imaging/formats/wbmp.hpp"
#include "imaging/formats/webp.hpp"

// The one list of the picture formats the program knows, each given by its
// own file. The survey reads the headers of those with a header driver
// (picture_layer.hpp) and tells the others with a sniff by their first bytes
// alone: the forms the game cannot show, of which copies it shows are offered.
namespace imaging {

// In the order the survey tries them. The header drivers' tests exclude one
// another. Of the sniffs, WebP's comes first (a RIFF file of form "WEBP" is
// one, whatever else its bytes could be taken for); a file that begins as a
// TIFF does is a TIFF or nothing (iso_media.cpp); AVIF's and HEIF's exclude
// each other.
inline constexpr std::array kKnownFormats{
    &kBmpFormat,  &kGifFormat,  &kJpegFormat, &kNetpbmFormat, &kPngFormat,
    &kWbmpFormat, &kWebpFormat, &kTiffFormat, &kAvifFormat,   &kHeifFormat,
};

// The format's row; nullptr for one the table does not list (unknown).
constexpr const KnownFormat* known_format(Format format) {
  for (const KnownFormat* row : kKnownFormats) {
    if (row->format == format) return row;
  }
  return nullptr;
}

// How many first bytes the sniffs look at: room for the "ftyp" box's brands.
inline constexpr std::size_t kOtherFormPrefix = 64;

// The form of a file that begins with prefix (at most kOtherFormPrefix bytes
// are looked at) among the formats told by a sniff: heif, avif, webp or tiff;
// unknown for anything else.
Format other_form(std::span<const std::uint8_t> prefix);

// The same, for the first bytes of the source.
Format other_form(ByteSource& source);

}  // namespace imaging
