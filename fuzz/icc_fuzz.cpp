// An ICC profile's header and tag table read from any bytes: nothing read
// past them, and what passes lies within them and within the largest profile.
#include <cstdlib>
#include <span>

#include "fitting/icc_header.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto header = fitting::icc_header(std::span<const std::uint8_t>(data, size));
  if (header && (header->size > size || header->size > fitting::kLargestProfile)) std::abort();
  return 0;
}
