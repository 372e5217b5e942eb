// The fitter's checks that a JPEG or BMP file is whole, on any bytes: a file
// they take as whole stays whole with bytes added at its end (a JPEG's end
// marker and a BMP's rows are where they were), and nothing reads past it.
#include <cstdlib>
#include <span>
#include <vector>

#include "fitting/wholeness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::vector<std::uint8_t> longer(bytes.begin(), bytes.end());
  longer.push_back(0);
  if (fitting::jpeg_is_whole(bytes) && !fitting::jpeg_is_whole(longer)) std::abort();
  if (fitting::bmp_is_whole(bytes) && !fitting::bmp_is_whole(longer)) std::abort();
  return 0;
}
