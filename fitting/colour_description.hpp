#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fitting/icc_header.hpp"
#include "imaging/format.hpp"

namespace fitting {

// CIE xy chromaticities of a white point and of three primaries, as PNG's
// cHRM gives them: white, red, green, blue.
struct Chromaticities {
  std::array<double, 2> white{};
  std::array<double, 2> red{};
  std::array<double, 2> green{};
  std::array<double, 2> blue{};
};

// HEIF's and AVIF's colour as code points of ITU-T H.273 (colour primaries
// and transfer characteristics).
struct CodedColour {
  int primaries = 2;  // 2: unspecified
  int transfer = 2;
};

// What a picture's file says its values mean, as far as any of it is known:
// an embedded ICC profile, whole; else, for a PNG, its sRGB, cHRM and gAMA
// chunks (and its cICP chunk's coded colour); for a HEIF, its coded colour.
// Nothing known means sRGB.
struct ColourDescription {
  std::vector<std::uint8_t> icc;
  bool srgb = false;
  std::optional<Chromaticities> chromaticities;
  // The exponent the values were encoded with (PNG's gAMA over 100,000:
  // 0.45455 for a display gamma of 2.2).
  std::optional<double> encoding_gamma;
  std::optional<CodedColour> coded;
  // Whether the file holds Adobe's APP14 marker (a JPEG): its CMYK values are
  // stored inverted.
  bool adobe_marker = false;
};

// Reads the colour description of a JPEG, PNG, WebP or TIFF from its bytes;
// of other formats, and where the file's parts do not hold together, nothing.
// Every length is checked against the bytes there.
ColourDescription colour_description(std::span<const std::uint8_t> file, imaging::Format format);

}  // namespace fitting
