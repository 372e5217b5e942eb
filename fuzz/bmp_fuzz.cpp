/*
 * Aborts where the BMP driver and the picture layer disagree.
 */
#include "fuzz/header_fuzz.hpp"
#include "imaging/formats/bmp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return imaging::fuzz::exercise(imaging::bmp_driver(), data, size);
}
