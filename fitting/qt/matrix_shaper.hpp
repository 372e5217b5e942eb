#pragma once

#include <lcms2.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace fitting::qt {

// The conversion into sRGB of 8-bit pixels whose profile is three curves
// and a matrix (as cameras' and phones' are: Adobe RGB, Display P3,
// ProPhoto, and the ones the program makes of a PNG's gamma or an H.273
// description): each channel through its curve into linear light, the
// matrix from the profile's primaries to sRGB's (clipped to sRGB's gamut),
// and sRGB's curve, all in fixed point with tables. It is Little CMS's
// relative colorimetric conversion, which its perceptual one is for such
// profiles, to within 1 in 8 bits, at a fraction of its cost.
class MatrixShaperToSrgb {
 public:
  // Nothing where the profile is no RGB matrix-shaper profile, holds a
  // table for the perceptual intent besides, or its curves and primaries do
  // not make an invertible conversion.
  static std::optional<MatrixShaperToSrgb> of(cmsHPROFILE in, cmsHPROFILE srgb);

  // Converts `count` pixels of 4 bytes, blue, green, red and a fourth that
  // is left as it is, in place.
  void convert(std::uint8_t* bgra, std::size_t count) const;

  // Linear light in this many steps from black to white.
  static constexpr int kLinearSteps = 1 << 14;

 private:
  MatrixShaperToSrgb() = default;

  std::array<std::array<std::int32_t, 256>, 3> linear_{};  // red, green, blue
  std::array<std::int32_t, 9> matrix_{};                   // rows: red, green, blue out
  std::vector<std::uint8_t> encoded_;                      // kLinearSteps + 1, and 3 unused
};

}  // namespace fitting::qt
