/*
 * Holds the JPEG driver to the picture layer's answer, zero sizes refused.
 */
#include "fuzz/header_fuzz.hpp"
#include "imaging/formats/jpeg.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return imaging::fuzz::exercise(imaging::jpeg_driver(), data, size);
}
