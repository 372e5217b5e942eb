#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The marker segments of a JPEG stream held in memory (ITU T.81 annex B): a
// marker is FF and a code, fill bytes (more FFs) may stand before it, and all
// but the markers that stand alone carry a two-byte big-endian length that
// counts itself and the payload after it.
namespace imaging {

struct JpegSegment {
  std::uint8_t marker = 0;
  // Empty for the markers that stand alone: SOI, EOI, TEM and the restarts.
  std::span<const std::uint8_t> payload;
  // Where the next segment (or, after SOS, the scan's data) begins.
  std::size_t next = 0;
};

// The segment at `at`, fill bytes before it skipped. Nothing where no marker
// is there (a byte other than FF, or FF 00) or its length runs past the bytes.
std::optional<JpegSegment> jpeg_segment_at(std::span<const std::uint8_t> bytes, std::size_t at);

}  // namespace imaging
