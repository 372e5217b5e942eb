#include "fitting/exif_orientation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace fitting {
namespace {

using Bytes = std::vector<std::uint8_t>;

// SOI, then an APP1 segment holding "Exif\0\0" and a TIFF structure whose
// first IFD has entries entries of which the first is tag 274, in the given
// byte order; then a scan and the end.
Bytes exif_jpeg(bool little, std::uint16_t type, std::uint16_t value, std::uint16_t entries = 1) {
  Bytes tiff;
  const auto put = [&](std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (little ? i : size - 1 - i);
      tiff.push_back(static_cast<std::uint8_t>(v >> shift));
    }
  };
  const std::uint8_t order = little ? 'I' : 'M';
  tiff.push_back(order);
  tiff.push_back(order);
  put(42, 2);
  put(8, 4);  // the first IFD's offset
  put(entries, 2);
  put(274, 2);    // tag
  put(type, 2);   // type
  put(1, 4);      // count
  put(value, 2);  // the value, left-justified in 4 bytes
  put(0, 2);
  // Appended byte by byte: g++ 12 takes vector::insert of a short list for
  // an overrun at -O2 and above.
  Bytes jpeg;
  const auto append = [&](std::initializer_list<std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) jpeg.push_back(b);
  };
  const std::size_t length = 2 + 6 + tiff.size();
  append({0xFF, 0xD8, 0xFF, 0xE1});
  append({static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
  append({'E', 'x', 'i', 'f', 0, 0});
  for (const std::uint8_t b : tiff) jpeg.push_back(b);
  append({0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9});
  return jpeg;
}

TEST(ExifOrientationTest, ReadsTheTagInEitherByteOrder) {
  EXPECT_EQ(exif_orientation(exif_jpeg(true, 3, 6)), 6);
  EXPECT_EQ(exif_orientation(exif_jpeg(false, 3, 8)), 8);
  EXPECT_EQ(exif_orientation(exif_jpeg(false, 3, 1)), 1);
}

TEST(ExifOrientationTest, AnythingElseIsUpright) {
  EXPECT_EQ(exif_orientation(exif_jpeg(true, 3, 9)), 1);  // no such orientation
  EXPECT_EQ(exif_orientation(exif_jpeg(true, 4, 6)), 1);  // a LONG, not a SHORT
  EXPECT_EQ(exif_orientation(Bytes{0xFF, 0xD8, 0xFF, 0xD9}), 1);
  EXPECT_EQ(exif_orientation(Bytes{}), 1);
  // An entry count beyond the bytes: the entries that are there are all read.
  EXPECT_EQ(exif_orientation(exif_jpeg(true, 3, 6, 0xFFFF)), 6);
  // Every cut of a tagged file: never read past the end, never a wrong value.
  const Bytes whole = exif_jpeg(true, 3, 6);
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const int got = exif_orientation(std::span(whole).first(n));
    EXPECT_TRUE(got == 1 || got == 6) << n;
  }
}

}  // namespace
}  // namespace fitting
