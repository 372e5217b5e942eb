/*
 * Runs the geometry parser and the dialog placement over tables of plain numbers, with no window
 * or toolkit. One pair of tests covers text that is read and text that is refused, the other
 * dialogs that fit their screen and dialogs that exceed it. Failure messages carry the row's text
 * or dialog size, because the rows of a table share their checks.
 */
#include "ui/layout.hpp"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(ParseGeometryTest, ReadsSizeAndOffset) {
  struct Case {
    const char* text;
    std::optional<std::pair<int, int>> size;
    std::optional<std::pair<int, int>> position;
  };
  // In "+-10" the plus is the separator and the minus belongs to the number.
  const Case kCases[] = {
      {"800x600+0+0", {{800, 600}}, {{0, 0}}},
      {"1024x700+30+40", {{1024, 700}}, {{30, 40}}},
      {"640X480+-10+-20", {{640, 480}}, {{-10, -20}}},
      {"320x200", {{320, 200}}, std::nullopt},
      {"+15+25", std::nullopt, {{15, 25}}},
  };
  for (const auto& c : kCases) {
    const auto geometry = parse_geometry(c.text);
    ASSERT_TRUE(geometry.has_value()) << c.text;
    // ASSERT leaves the test on a mismatch, so the dereferences below meet only filled optionals.
    ASSERT_EQ(geometry->size.has_value(), c.size.has_value()) << c.text;
    ASSERT_EQ(geometry->position.has_value(), c.position.has_value()) << c.text;
    if (c.size) {
      EXPECT_EQ(std::pair(geometry->size->width, geometry->size->height), *c.size) << c.text;
    }
    if (c.position) {
      EXPECT_EQ(std::pair(geometry->position->x, geometry->position->y), *c.position) << c.text;
    }
  }
}

TEST(ParseGeometryTest, RefusesWhatIsNoGeometry) {
  // The last text has the right shape, but its width overflows an int; "800x600-0-0" fails because
  // an offset must open with a plus.
  for (const char* text : {"", "800", "800x", "x600", "x600+0+0", "800x600+0", "800x600+",
                           "800x600+5", "800x600+a+0", "800x600+0+0junk", "800x600 ", "-800x600",
                           "800x-600", "800 x 600", "800x600-0-0", "99999999999x600"}) {
    EXPECT_FALSE(parse_geometry(text).has_value()) << '"' << text << '"';
  }
}

TEST(QuestionPositionTest, CentresAcrossAndLeavesAThirdAbove) {
  struct Case {
    int width, height;
    Box screen;
    Corner expected;
  };
  // Halves and thirds round down: 301 wide on 1024 leaves 723, so x is 361, and 101 high on 768
  // leaves 667, so y is 222.
  constexpr Case kCases[] = {
      {300, 100, {0, 0, 1024, 768}, {362, 222}},
      {301, 101, {0, 0, 1024, 768}, {361, 222}},
      {400, 200, {0, 0, 1920, 1080}, {760, 293}},
      {222, 68, {0, 0, 1280, 1024}, {529, 318}},
      {1024, 768, {0, 0, 1024, 768}, {0, 0}},
      // A second screen to the right of or above the first.
      {300, 100, {1024, 0, 1280, 1024}, {1514, 308}},
      {300, 100, {0, -768, 1024, 768}, {362, -546}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(question_position(c.width, c.height, c.screen), c.expected)
        << c.width << "x" << c.height;
  }
}

TEST(QuestionPositionTest, NeverLeavesTheScreenLeftOrTop) {
  struct Case {
    int width, height;
    Box screen;
    Corner expected;
  };
  // A dialog 2000 wide on 1024 would start at -488 and is held at 0; in the last row the held
  // corner is the screen's own, 1024 and 100.
  constexpr Case kCases[] = {
      {2000, 100, {0, 0, 1024, 768}, {0, 222}},
      {300, 1000, {0, 0, 1024, 768}, {362, 0}},
      {2000, 1000, {0, 0, 1024, 768}, {0, 0}},
      {2000, 1000, {1024, 100, 800, 600}, {1024, 100}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(question_position(c.width, c.height, c.screen), c.expected)
        << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace ui
