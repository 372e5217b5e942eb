#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "imaging/error.hpp"

// The marker segments of a JPEG stream (ITU T.81 annex B): a marker is FF and
// a code, fill bytes (more FFs) may stand before it, and all but the markers
// that stand alone carry a two-byte big-endian length that counts itself and
// the payload after it. One walk of the markers serves every reader of them:
// the header driver, through its bounded reader, and the fitter's readers of
// a whole file in memory.
namespace imaging {

// Whether a marker carries no length: SOI, EOI, TEM and the restarts.
constexpr bool jpeg_marker_stands_alone(std::uint8_t code) {
  return code == 0x01 || code == 0xD8 || code == 0xD9 || (code >= 0xD0 && code <= 0xD7);
}

struct JpegMarker {
  std::uint8_t code = 0;
  std::uint64_t end = 0;  // just past the marker
};

// What a walk makes of bytes between segments that are no marker, and of an
// FF 00 there: without a budget they end the walk; with one they are passed
// over, as libjpeg-turbo passes over them and shows the picture, up to that
// many in one walk, fill bytes before a marker counted too, since a file that
// is mostly such bytes would otherwise cost a read through all of it.
struct JpegStrays {
  std::optional<std::uint64_t> most;
  std::uint64_t passed = 0;
};

// The next marker at or after offset, its fill bytes passed over. Bytes is
// anything with u8(offset) giving std::expected<std::uint8_t, Error>: an
// error there ends the walk with it; bytes the strays may not pass are
// malformed.
template <class Bytes>
std::expected<JpegMarker, Error> next_jpeg_marker(Bytes& bytes, std::uint64_t offset,
                                                  JpegStrays& strays) {
  const auto pass_stray = [&](std::uint64_t n) {
    if (!strays.most) return false;
    strays.passed += n;
    return strays.passed <= *strays.most;
  };
  const auto pass_fill = [&] {
    if (!strays.most) return true;
    return ++strays.passed <= *strays.most;
  };
  for (;;) {
    auto byte = bytes.u8(offset);
    if (!byte) return std::unexpected(byte.error());
    while (*byte != 0xFF) {
      if (!pass_stray(1)) return std::unexpected(Error::malformed);
      byte = bytes.u8(++offset);
      if (!byte) return std::unexpected(byte.error());
    }
    byte = bytes.u8(++offset);
    if (!byte) return std::unexpected(byte.error());
    while (*byte == 0xFF) {
      if (!pass_fill()) return std::unexpected(Error::malformed);
      byte = bytes.u8(++offset);
      if (!byte) return std::unexpected(byte.error());
    }
    ++offset;
    if (*byte != 0) return JpegMarker{*byte, offset};
    if (!pass_stray(2)) return std::unexpected(Error::malformed);
  }
}

// A segment of a stream held in memory.
struct JpegSegment {
  std::uint8_t marker = 0;
  // Empty for the markers that stand alone.
  std::span<const std::uint8_t> payload;
  // Where the next segment (or, after SOS, the scan's data) begins.
  std::size_t next = 0;
};

// The segment at `at`, fill bytes before it skipped. Nothing where no marker
// is there (a byte other than FF, or FF 00) or its length runs past the bytes.
std::optional<JpegSegment> jpeg_segment_at(std::span<const std::uint8_t> bytes, std::size_t at);

}  // namespace imaging
