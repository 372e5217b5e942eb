// WebP: a RIFF container ("RIFF", its length, the form "WEBP"), then chunks.
#include "imaging/formats/webp.hpp"

#include "imaging/formats/start_bytes.hpp"

namespace imaging {

bool is_webp(std::span<const std::uint8_t> start) {
  return holds_text(start, 0, "RIFF") && holds_text(start, 8, "WEBP");
}

}  // namespace imaging
