#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace fitting {

// A profile is at most this long: the largest real ones (printers' CMYK
// tables) are a few megabytes, and a JPEG can carry no more than 255 parts
// of 65,519 bytes.
inline constexpr std::size_t kLargestProfile = 16u << 20;

// The colours a profile's device values are in (its header's data colour
// space).
enum class IccSpace { rgb, cmyk, gray, other };

struct IccHeader {
  IccSpace space = IccSpace::other;
  // The length the header gives the profile, within the bytes it came in.
  std::size_t size = 0;
};

// What an ICC profile's header says (ICC.1, its clause 7: the 128-byte
// header and the tag table after it), where the bytes hold a profile whose
// header and tag table hold together: its signature, a length within the
// bytes and kLargestProfile, a profile connection space of XYZ or Lab, and
// every tag within that length. Nothing where they do not. The colour system
// that reads the profile afterwards is handed only what passes this.
std::optional<IccHeader> icc_header(std::span<const std::uint8_t> profile);

}  // namespace fitting
