// The box's size comes first, big-endian, then its type; the major brand, a
// minor version, then compatible brands to the box's end.
#include "imaging/formats/iso_media.hpp"

#include <algorithm>
#include <cstddef>

#include "imaging/formats/start_bytes.hpp"
#include "imaging/formats/tiff.hpp"

namespace imaging {

bool ftyp_names(std::span<const std::uint8_t> start, std::span<const std::string_view> brands) {
  // A file that begins as a TIFF does is taken for a TIFF or for nothing,
  // whatever follows.
  if (has_tiff_byte_order(start)) return false;
  if (!holds_text(start, 4, "ftyp") || start.size() < 16) return false;
  const std::uint32_t size = (std::uint32_t{start[0]} << 24) | (std::uint32_t{start[1]} << 16) |
                             (std::uint32_t{start[2]} << 8) | start[3];
  if (size < 16) return false;
  const std::size_t end = std::min<std::size_t>(size, start.size());
  for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
    if (std::ranges::any_of(brands,
                            [&](std::string_view brand) { return holds_text(start, at, brand); }))
      return true;
  }
  return false;
}

}  // namespace imaging
