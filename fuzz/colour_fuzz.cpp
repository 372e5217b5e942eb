// What a picture's file says its colours mean, read from any bytes as each
// format it may be: nothing read past the bytes, no profile longer than the
// largest.
#include <cstdlib>
#include <span>

#include "fitting/colour_description.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const auto format : {imaging::Format::jpeg, imaging::Format::png, imaging::Format::webp,
                            imaging::Format::tiff}) {
    if (fitting::colour_description(bytes, format).icc.size() > fitting::kLargestProfile) {
      std::abort();
    }
  }
  return 0;
}
