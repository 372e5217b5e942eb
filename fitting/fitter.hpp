#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/format.hpp"

// Smaller copies of pictures larger than the game shows. The run talks only to
// this interface; the platform's own imaging does the work (Qt's image reader
// and writer on Linux, WIC on Windows), and a deterministic stand-in serves the
// scenario tests. Only the program's entry point picks the implementation.
namespace fitting {

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

// The picture formats, as the image layer's drivers tell them.
using Format = imaging::Format;

// Whether pictures of the format are fitted: JPEG, PNG and BMP are; each copy
// keeps its source's format.
constexpr bool is_fitted_format(Format format) {
  return format == Format::jpeg || format == Format::png || format == Format::bmp;
}

// The largest size within box with the picture's proportions, each side
// rounded to the nearest pixel and at least 1. A picture that fits already
// keeps its size: nothing is enlarged.
Size fitted_size(Size picture, Size box);

class Fitter {
 public:
  virtual ~Fitter() = default;

  // The picture, given as its whole file, made to fit within box and encoded
  // in its own format: upright (a JPEG's orientation applied and its tag
  // dropped), colour profile and alpha kept. Nothing when the picture cannot
  // be decoded, is of a format that is not fitted, or would take more than
  // imaging::kMaxPixels once decoded.
  virtual std::optional<std::vector<std::uint8_t>> fit(std::span<const std::uint8_t> picture,
                                                       Format format, Size box) = 0;
};

}  // namespace fitting
