/*
 * Runs the PNG driver over any bytes through the shared exercise.
 */
#include "fuzz/header_fuzz.hpp"
#include "imaging/formats/png.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return imaging::fuzz::exercise(imaging::png_driver(), data, size);
}
