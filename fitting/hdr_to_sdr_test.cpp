#include "fitting/hdr_to_sdr.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace fitting {
namespace {

using Bytes = std::vector<std::uint8_t>;

// (Appended byte by byte: g++ 12 at -O3 takes a range insert of these small
// vectors for a write past their end.)
void put32(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}
void put_kind(Bytes& b, const char* kind) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(kind[i]));
}
Bytes operator+(Bytes a, const Bytes& b) {
  for (const std::uint8_t v : b) a.push_back(v);
  return a;
}
Bytes box(const char* kind, const Bytes& body) {
  Bytes b;
  put32(b, static_cast<std::uint32_t>(body.size() + 8));
  put_kind(b, kind);
  return b + body;
}

// A profile of a header (128 bytes, unread), one tag and the tag's bytes.
Bytes profile_with_cicp(std::uint8_t primaries, std::uint8_t transfer) {
  Bytes icc(128);
  put32(icc, 1);          // tags
  put_kind(icc, "cicp");  // signature
  put32(icc, 144);        // offset
  put32(icc, 12);         // size
  put_kind(icc, "cicp");  // the type
  put32(icc, 0);          // reserved
  for (const std::uint8_t v : {primaries, transfer, std::uint8_t{0}, std::uint8_t{1}})
    icc.push_back(v);
  return icc;
}

// A HEIF's meta box: the primary item 1, a colr of coded colour (BT.2020,
// the transfer given) as property 1, associated with the item given.
Bytes heif_with_nclx(std::uint8_t transfer, std::uint8_t associated_item) {
  const Bytes nclx{'n', 'c', 'l', 'x', 0, 9, 0, transfer, 0, 9, 0x80};
  const Bytes pitm{0, 0, 0, 0, 0, 1};  // version 0, item 1
  const Bytes ipma{0, 0,
                   0, 0,
                   0, 0,
                   0, 1,  // version 0, flags 0, one entry
                   0, associated_item,
                   1, 1};  // its item, one association: property 1
  return box("ftyp", {'h', 'e', 'i', 'c', 0, 0, 0, 0}) +
         box("meta", Bytes{0, 0, 0, 0} + box("pitm", pitm) +
                         box("iprp", box("ipco", box("colr", nclx)) + box("ipma", ipma)));
}

TEST(HdrColour, ComesFromCodePointsProfilesAndTheFilesBoxes) {
  EXPECT_EQ(hdr_colour(9, 16), (HdrColour{HdrTransfer::pq, 9}));
  EXPECT_EQ(hdr_colour(12, 18), (HdrColour{HdrTransfer::hlg, 12}));
  EXPECT_FALSE(hdr_colour(1, 13));
  EXPECT_FALSE(hdr_colour(9, 14));
  EXPECT_FALSE(hdr_colour(2, 2));

  EXPECT_EQ(hdr_colour_of_profile(profile_with_cicp(9, 16)), (HdrColour{HdrTransfer::pq, 9}));
  EXPECT_FALSE(hdr_colour_of_profile(profile_with_cicp(1, 13)));
  Bytes cut = profile_with_cicp(9, 18);
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(hdr_colour_of_profile(cut));
  Bytes past = profile_with_cicp(9, 18);
  past[128 + 4 + 7] = 0xF0;  // the tag's offset beyond the profile
  EXPECT_FALSE(hdr_colour_of_profile(past));

  EXPECT_EQ(hdr_colour_of_heif(heif_with_nclx(18, 1)), (HdrColour{HdrTransfer::hlg, 9}));
  // Another item's colour (a gain map's) is not the primary picture's.
  EXPECT_FALSE(hdr_colour_of_heif(heif_with_nclx(16, 2)));
  // Cut anywhere, the boxes tell nothing, and nothing is read past them.
  const Bytes whole = heif_with_nclx(16, 1);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const Bytes head(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(hdr_colour_of_heif(head)) << size;
  }
}

double pq_value(double light) {
  const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096,
               c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
  const double y = std::pow(light / 10000, m1);
  return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
}
double srgb_linear(std::uint8_t v) {
  const double x = v / 255.0;
  return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// 10-bit PQ pixels, each of R, G, B in cd/m², turned; their sRGB B, G, R.
std::vector<std::uint8_t> turned_pq(const std::vector<std::array<double, 3>>& lights,
                                    int primaries) {
  std::vector<std::uint16_t> rgb;
  for (const auto& light : lights)
    for (const double l : light)
      rgb.push_back(static_cast<std::uint16_t>(std::lround(1023 * pq_value(l))));
  const auto width = static_cast<std::uint32_t>(lights.size());
  std::vector<std::uint8_t> bgra(std::size_t{width} * 4);
  HdrToSdr turning({HdrTransfer::pq, primaries}, 10);
  turning.see(rgb.data(), width, 3);
  turning.turn(rgb.data(), width, 3, bgra.data());
  return bgra;
}

TEST(HdrToSdr, ReferenceWhiteIsWhiteAndHighlightsRollOffBelowIt) {
  // A picture no brighter than reference white keeps its light.
  const auto sdr = turned_pq({{203, 203, 203}, {20.3, 20.3, 20.3}}, 1);
  EXPECT_EQ(sdr[0], 255);
  EXPECT_NEAR(srgb_linear(sdr[4]), 0.1, 0.005);
  // With highlights to 1,000 cd/m², they come down to white and what is
  // brighter stays brighter; the shadows keep their light.
  const auto rolled =
      turned_pq({{1000, 1000, 1000}, {500, 500, 500}, {203, 203, 203}, {20.3, 20.3, 20.3}}, 9);
  EXPECT_EQ(rolled[0], 255);
  EXPECT_GT(rolled[0], rolled[4]);
  EXPECT_GT(rolled[4], rolled[8]);
  EXPECT_GT(rolled[8], 200);
  EXPECT_NEAR(srgb_linear(rolled[12]), 0.1, 0.005);
}

TEST(HdrToSdr, AColourOutsideSrgbKeepsItsLuminance) {
  // BT.2020's green at half reference white is outside sRGB: clipped channel
  // by channel it would be brighter (0.40 against 0.34).
  const auto green = turned_pq({{0, 101.5, 0}, {203, 203, 203}}, 9);
  const double y = 0.2126 * srgb_linear(green[2]) + 0.7152 * srgb_linear(green[1]) +
                   0.0722 * srgb_linear(green[0]);
  EXPECT_NEAR(y, 0.6780 * 0.5, 0.01);
  EXPECT_GT(green[1], green[2]);
  EXPECT_GT(green[1], green[0]);
}

TEST(HdrToSdr, HlgsReferenceWhiteIsWhite) {
  // 75% HLG is reference white on the nominal display; 8-bit pixels in place.
  Pixels pixels{2, 1, {191, 191, 191, 255, 128, 0, 0, 7}};
  hdr_to_sdr(pixels, {HdrTransfer::hlg, 9});
  EXPECT_GE(pixels.bgra[0], 253);
  EXPECT_EQ(pixels.bgra[0], pixels.bgra[2]);
  EXPECT_EQ(pixels.bgra[7], 7);  // alpha kept
}

}  // namespace
}  // namespace fitting
