#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/byte_source.hpp"
#include "imaging/format.hpp"

// Pictures in forms the game cannot show, told by their first bytes alone, so
// that the program can offer copies the game shows: HEIF and AVIF (an ISO
// base media file whose first box, "ftyp", names their brands), WebP (a RIFF
// file of form "WEBP") and TIFF (either byte order, classic or BigTIFF).
namespace imaging {

// How many first bytes the test looks at: room for the "ftyp" box's brands.
inline constexpr std::size_t kOtherFormPrefix = 64;

// The form of a file that begins with prefix (at most kOtherFormPrefix bytes
// are looked at): heif, avif, webp or tiff; unknown for anything else.
Format other_form(std::span<const std::uint8_t> prefix);

// The same, for the first bytes of the source.
Format other_form(ByteSource& source);

}  // namespace imaging
