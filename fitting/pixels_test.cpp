#include "fitting/pixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fitting {
namespace {

// A picture of width x height whose pixel at (x, y) carries its place in its
// blue byte (y * width + x) and is opaque.
Pixels numbered(std::uint32_t width, std::uint32_t height) {
  // The number is cut to a byte, so places are distinct only up to 256 pixels.
  Pixels p{width, height, {}};
  for (std::uint32_t i = 0; i < width * height; ++i) {
    p.bgra.insert(p.bgra.end(), {static_cast<std::uint8_t>(i), 0, 0, 255});
  }
  return p;
}

std::vector<int> places(const Pixels& p) {
  std::vector<int> out;
  for (std::size_t i = 0; i < p.bgra.size(); i += 4) out.push_back(p.bgra[i]);
  return out;
}

// A picture stored 3 x 2 as
//   0 1 2
//   3 4 5
// turned upright by each Exif orientation.
TEST(Pixels, EachOrientationTurnsThePictureUpright) {
  // Orientation 6 makes the output 2 x 3; its top left pixel comes from column 0, row 1 of the
  // stored picture, which is number 3.
  const struct {
    int orientation;
    std::uint32_t width;
    std::vector<int> upright;
  } cases[] = {
      {1, 3, {0, 1, 2, 3, 4, 5}}, {2, 3, {2, 1, 0, 5, 4, 3}}, {3, 3, {5, 4, 3, 2, 1, 0}},
      {4, 3, {3, 4, 5, 0, 1, 2}}, {5, 2, {0, 3, 1, 4, 2, 5}}, {6, 2, {3, 0, 4, 1, 5, 2}},
      {7, 2, {5, 2, 4, 1, 3, 0}}, {8, 2, {2, 5, 1, 4, 0, 3}},
  };
  for (const auto& c : cases) {
    const Pixels turned = oriented(numbered(3, 2), c.orientation);
    EXPECT_EQ(turned.width, c.width) << c.orientation;
    EXPECT_EQ(places(turned), c.upright) << c.orientation;
  }
}

// Weights are normalised for each output pixel, so even at the edges, where the filter is cut
// short, a flat picture stays flat; the tolerance of 1 allows for float rounding.
TEST(Pixels, ResamplingKeepsAnEvenColourAndItsAlphaAndHasTheSizeAsked) {
  Pixels even{400, 300, {}};
  for (int i = 0; i < 400 * 300; ++i) even.bgra.insert(even.bgra.end(), {40, 120, 200, 128});
  const Pixels smaller = resampled(even, 160, 120);
  ASSERT_EQ(smaller.bgra.size(), std::size_t{160} * 120 * 4);
  for (std::size_t i = 0; i < smaller.bgra.size(); i += 4) {
    ASSERT_NEAR(smaller.bgra[i], 40, 1) << i;
    ASSERT_NEAR(smaller.bgra[i + 1], 120, 1) << i;
    ASSERT_NEAR(smaller.bgra[i + 2], 200, 1) << i;
    ASSERT_NEAR(smaller.bgra[i + 3], 128, 1) << i;
  }
  EXPECT_FALSE(has_alpha(numbered(3, 2)));
  EXPECT_TRUE(has_alpha(smaller));
}

// An opaque picture takes the fixed-point path, one with any alpha the
// floating-point one: away from the one pixel that tells them apart, the two
// agree within the rounding, at odd sizes and at sizes the filter barely
// reduces or enlarges.
TEST(Pixels, OpaqueAndTranslucentResamplingAgree) {
  const struct {
    std::uint32_t width, height, to_width, to_height;
  } cases[] = {{301, 203, 120, 77}, {64, 48, 63, 47}, {17, 9, 40, 21}, {1, 30, 1, 7}, {5, 1, 2, 1}};
  std::uint32_t seed = 7;
  for (const auto& c : cases) {
    Pixels opaque{c.width, c.height, {}};
    for (std::uint32_t i = 0; i < c.width * c.height; ++i) {
      for (int channel = 0; channel < 3; ++channel) {
        seed = seed * 1103515245u + 12345u;
        opaque.bgra.push_back(static_cast<std::uint8_t>(seed >> 24));
      }
      opaque.bgra.push_back(255);
    }
    Pixels translucent = opaque;
    translucent.bgra.back() = 254;  // the last pixel's alpha
    const Pixels fixed = resampled(opaque, c.to_width, c.to_height);
    const Pixels floating = resampled(translucent, c.to_width, c.to_height);
    ASSERT_EQ(fixed.bgra.size(), std::size_t{c.to_width} * c.to_height * 4);
    EXPECT_FALSE(has_alpha(fixed));
    int worst = 0;
    for (std::size_t i = 0; i + 4 <= fixed.bgra.size() - 4; ++i) {
      if (i % 4 != 3) worst = std::max(worst, std::abs(fixed.bgra[i] - floating.bgra[i]));
    }
    EXPECT_LE(worst, 1) << c.width << "x" << c.height << " to " << c.to_width << "x" << c.to_height;
  }
}

TEST(Pixels, OnWhiteWeighsEachColourByItsAlpha) {
  Pixels p{3, 1, {0, 0, 0, 0, 0, 0, 0, 255, 100, 50, 0, 128}};
  const Pixels white = on_white(p);
  // Half-clear blue: (100 * 128 + 255 * 127 + 127) / 255 = 177 in whole numbers.
  EXPECT_EQ(white.bgra,
            (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0, 0, 255, 177, 152, 127, 255}));
  EXPECT_FALSE(has_alpha(white));
}

}  // namespace
}  // namespace fitting
