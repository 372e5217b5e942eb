#include "fitting/fitter.hpp"

namespace fitting {
namespace {

// numerator / denominator rounded half up, in 64 bits: both sides of the
// product stay below 2^32, so nothing overflows.
std::uint32_t rounded(std::uint64_t numerator, std::uint64_t denominator) {
  const std::uint64_t value = (2 * numerator + denominator) / (2 * denominator);
  return value == 0 ? 1 : static_cast<std::uint32_t>(value);
}

}  // namespace

Size fitted_size(Size picture, Size box) {
  if (picture.width == 0 || picture.height == 0) return picture;
  if (picture.width <= box.width && picture.height <= box.height) return picture;
  const std::uint64_t w = picture.width;
  const std::uint64_t h = picture.height;
  // The side that meets its limit first is the limit; compared exactly, so
  // that a picture of the box's own proportions fills it.
  if (w * box.height >= h * box.width) return {box.width, rounded(h * box.width, w)};
  return {rounded(w * box.height, h), box.height};
}

}  // namespace fitting
