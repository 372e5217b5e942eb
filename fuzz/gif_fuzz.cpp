/*
 * Checks GIF header reading over any bytes, whole and halved.
 */
#include "fuzz/header_fuzz.hpp"
#include "imaging/formats/gif.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return imaging::fuzz::exercise(imaging::gif_driver(), data, size);
}
