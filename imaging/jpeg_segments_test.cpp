/*
 * Walks hand-built streams with jpeg_segment_at: a well-formed one from segment to segment by each
 * result's next offset, and broken ones whose first bytes must give no segment.
 */
#include "imaging/jpeg_segments.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace imaging {
namespace {

TEST(JpegSegments, WalksMarkersFillBytesAndLengths) {
  // SOI, fill bytes before an APP0 of two payload bytes, a restart, EOI.
  const std::vector<std::uint8_t> stream{0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0xE0, 0x00,
                                         0x04, 0xAB, 0xCD, 0xFF, 0xD3, 0xFF, 0xD9};
  std::vector<std::uint8_t> markers;
  std::size_t payloads = 0;
  // EOI's next is 14, the stream's size, so the following call finds no marker and ends the walk.
  for (auto segment = jpeg_segment_at(stream, 0); segment;
       segment = jpeg_segment_at(stream, segment->next)) {
    markers.push_back(segment->marker);
    payloads += segment->payload.size();
    if (segment->marker == 0xE0) {
      EXPECT_EQ(segment->payload[0], 0xAB);
      EXPECT_EQ(segment->payload[1], 0xCD);
    }
  }
  EXPECT_EQ(markers, (std::vector<std::uint8_t>{0xD8, 0xE0, 0xD3, 0xD9}));
  EXPECT_EQ(payloads, 2u);
}

TEST(JpegSegments, RefusesWhatIsNoSegment) {
  // The length 0x10 claims 16 bytes where three remain after the marker, and a length of 1 is less
  // than the two bytes it takes itself.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"no marker", {0x12, 0xD8}},
      {"a stuffed byte", {0xFF, 0x00}},
      {"fill bytes to the end", {0xFF, 0xFF, 0xFF}},
      {"a length past the end", {0xFF, 0xE1, 0x00, 0x10, 0x00}},
      {"a length too short to count itself", {0xFF, 0xE1, 0x00, 0x01}},
      {"half a length", {0xFF, 0xC0, 0x00}},
      {"nothing", {}},
  };
  for (const auto& c : cases) EXPECT_FALSE(jpeg_segment_at(c.bytes, 0)) << c.what;
}

}  // namespace
}  // namespace imaging
