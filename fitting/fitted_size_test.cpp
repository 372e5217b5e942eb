#include <gtest/gtest.h>

#include <cstdint>

#include "fitting/fitter.hpp"

namespace fitting {
namespace {

struct Case {
  Size picture;
  Size fitted;
};

constexpr Size kBox{1600, 1200};
constexpr Case kCases[] = {
    {{4032, 3024}, {1600, 1200}},  // a phone photo, the box's own proportions
    {{3024, 4032}, {900, 1200}},   // the same photo upright
    {{2000, 1600}, {1500, 1200}},  // taller than the box: the height limits
    {{4000, 1000}, {1600, 400}},   // wider: the width limits
    {{1601, 1200}, {1600, 1199}},  // 1199.25 rounds down
    {{1600, 1201}, {1599, 1200}},  // 1598.67 rounds up
    {{3, 2401}, {1, 1200}},        // a sliver keeps a pixel
    {{100000, 1}, {1600, 1}},      // never rounded to nothing
    {{1600, 1200}, {1600, 1200}},  // fits already
    {{10, 10}, {10, 10}},          // never enlarged
    {{UINT32_MAX, UINT32_MAX}, {1200, 1200}},
};

TEST(FittedSizeTest, LargestSizeWithinTheBoxWithTheProportions) {
  for (const Case& c : kCases) {
    const Size got = fitted_size(c.picture, kBox);
    EXPECT_EQ(got, c.fitted) << c.picture.width << "x" << c.picture.height << " gave " << got.width
                             << "x" << got.height;
  }
}

}  // namespace
}  // namespace fitting
