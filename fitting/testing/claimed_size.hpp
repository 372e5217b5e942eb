#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace fitting::testing {

// The JPEG with its frame header (SOF0 to SOF2) claiming another size over the
// same scans; as it was where it has no such header.
inline std::vector<std::uint8_t> with_claimed_size(std::vector<std::uint8_t> jpeg,
                                                   std::uint16_t width, std::uint16_t height) {
  for (std::size_t at = 2; at + 9 < jpeg.size() && jpeg[at] == 0xFF;
       at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3])) {
    if (jpeg[at + 1] < 0xC0 || jpeg[at + 1] > 0xC2) continue;
    for (const auto& [field, value] : {std::pair{at + 5, height}, std::pair{at + 7, width}}) {
      jpeg[field] = static_cast<std::uint8_t>(value >> 8);
      jpeg[field + 1] = static_cast<std::uint8_t>(value & 0xFF);
    }
    break;
  }
  return jpeg;
}

}  // namespace fitting::testing
