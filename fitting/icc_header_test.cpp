/*
 * Checks icc_header against a hand-built profile of 196 bytes. The put helpers write its fields
 * into a zero-filled buffer, so bytes not set stay 0. One test varies the colour space and appends
 * bytes; the other damages a fresh copy in one way per case and expects no header back.
 */
#include "fitting/icc_header.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace fitting {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Most significant byte first, so 196 is stored as 00 00 00 C4. The caller must leave four bytes
// from at, since nothing here grows the buffer.
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void put4(Bytes& bytes, std::size_t at, const char* text) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(text[i]);
}

// A profile of the header and a table of two tags, each 20 bytes, behind
// it: 128 + 4 + 2 * 12 + 2 * 20 = 196 bytes.
Bytes profile(const char* space = "RGB ") {
  Bytes bytes(196);
  put32(bytes, 0, 196);      // the profile's length
  put4(bytes, 12, "mntr");   // device class
  put4(bytes, 16, space);    // data colour space
  put4(bytes, 20, "XYZ ");   // profile connection space
  put4(bytes, 36, "acsp");   // signature
  put32(bytes, 128, 2);      // tag count
  put4(bytes, 132, "wtpt");  // first tag: signature, offset, length
  // The tag data starts right after the table, at 132 + 2 * 12 = 156, and the second tag's at 176
  // ends exactly at 196.
  put32(bytes, 136, 156);
  put32(bytes, 140, 20);
  put4(bytes, 144, "rTRC");  // second tag
  put32(bytes, 148, 176);
  put32(bytes, 152, 20);
  return bytes;
}

TEST(IccHeaderTest, ReadsTheColourSpaceAndLengthOfAWholeProfile) {
  struct Case {
    const char* space;
    IccSpace read;
  };
  constexpr Case kCases[] = {{"RGB ", IccSpace::rgb},
                             {"CMYK", IccSpace::cmyk},
                             {"GRAY", IccSpace::gray},
                             {"Lab ", IccSpace::other}};
  for (const Case& c : kCases) {
    const auto header = icc_header(profile(c.space));
    ASSERT_TRUE(header) << c.space;
    EXPECT_EQ(header->space, c.read) << c.space;
    EXPECT_EQ(header->size, 196u) << c.space;
  }
  // Bytes after the profile's length are not the profile's.
  Bytes longer = profile();
  longer.resize(300, 0xFF);
  const auto header = icc_header(longer);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->size, 196u);
}

TEST(IccHeaderTest, BytesThatDoNotHoldTogetherAreNoProfile) {
  struct Broken {
    const char* what;
    std::function<void(Bytes&)> damage;
  };
  // The numbers sit just past a limit or wrap 32 bits. Six tags need 132 + 6 * 12 = 204 bytes,
  // where five would still fit in 196; offset 177 + 20 ends at 197; 176 + 0xFFFFFFF0 wraps to 160,
  // which looks inside the profile.
  const Broken kBroken[] = {
      {"empty", [](Bytes& b) { b.clear(); }},
      {"cut inside the header", [](Bytes& b) { b.resize(100); }},
      {"cut inside its tags", [](Bytes& b) { b.resize(180); }},
      {"longer than the bytes", [](Bytes& b) { put32(b, 0, 197); }},
      {"shorter than a header", [](Bytes& b) { put32(b, 0, 131); }},
      {"longer than any profile",
       [](Bytes& b) {
         // The buffer grows with the stated length, so the case is not just another profile cut
         // short.
         b.resize(kLargestProfile + 1);
         put32(b, 0, static_cast<std::uint32_t>(kLargestProfile + 1));
       }},
      {"without its signature", [](Bytes& b) { put4(b, 36, "acsq"); }},
      {"of another connection space", [](Bytes& b) { put4(b, 20, "RGB "); }},
      {"with more tags than fit", [](Bytes& b) { put32(b, 128, 6); }},
      {"with a tag count that wraps", [](Bytes& b) { put32(b, 128, 0xFFFFFFFF); }},
      {"with a tag past its end", [](Bytes& b) { put32(b, 148, 177); }},
      {"with a tag length that wraps", [](Bytes& b) { put32(b, 152, 0xFFFFFFF0); }},
      {"with a tag offset past its end", [](Bytes& b) { put32(b, 136, 0xFFFFFFFF); }},
  };
  for (const Broken& broken : kBroken) {
    Bytes bytes = profile();
    broken.damage(bytes);
    EXPECT_FALSE(icc_header(bytes)) << broken.what;
  }
}

}  // namespace
}  // namespace fitting
