/*
 * Aborts when any input, empty or junk, gives an orientation outside 1 to 8.
 */
#include <cstdlib>
#include <span>

#include "fitting/exif_orientation.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int orientation = fitting::exif_orientation(std::span(data, size));
  if (orientation < 1 || orientation > 8) std::abort();
  return 0;
}
