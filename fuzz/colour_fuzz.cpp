// What a picture's file says its colours mean, read from any bytes as each
// format it may be: nothing read past the bytes, no profile longer than the
// largest; and whether they are HDR's, read from the same bytes as a HEIF's
// boxes, as an ICC profile and as a PNG's chunks.
#include <cstdlib>
#include <span>

#include "fitting/colour_description.hpp"
#include "fitting/hdr_to_sdr.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const auto format : {imaging::Format::jpeg, imaging::Format::png, imaging::Format::webp,
                            imaging::Format::tiff}) {
    if (fitting::colour_description(bytes, format).icc.size() > fitting::kLargestProfile) {
      std::abort();
    }
  }
  fitting::hdr_colour_of_heif(bytes);
  fitting::hdr_colour_of_profile(bytes);
  fitting::hdr_colour_of_png(bytes);
  return 0;
}
