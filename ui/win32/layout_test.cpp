/*
 * Checks parse_geometry and question_position against tables of inputs with their expected
 * results, without opening a window. Each loop prints the input of a failing row, since the rows
 * share one set of checks.
 */
#include <gtest/gtest.h>

#include "ui/win32/geometry_text.hpp"
#include "ui/win32/placement.hpp"

namespace ui::win32 {
namespace {

TEST(GeometryText, ReadsTheFormsTheProgramWrites) {
  struct Case {
    const char* text;
    bool valid;
    // A half that is absent has zeros here, which the loop passes over because its flag is false.
    int width, height, x, y;
    bool has_size, has_position;
  };
  constexpr Case kCases[] = {
      {"800x600+0+0", true, 800, 600, 0, 0, true, true},
      {"800X600", true, 800, 600, 0, 0, true, false},
      {"+10+-20", true, 0, 0, 10, -20, false, true},
      {"800x600+5", false, 0, 0, 0, 0, false, false},
      {"x600+0+0", false, 0, 0, 0, 0, false, false},
      {"-800x600", false, 0, 0, 0, 0, false, false},
      {"800x600 ", false, 0, 0, 0, 0, false, false},
      {"", false, 0, 0, 0, 0, false, false},
  };
  for (const auto& c : kCases) {
    const auto parsed = parse_geometry(c.text);
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    // An expected rejection ends here, as there is no value to dereference below.
    if (!parsed) continue;
    ASSERT_EQ(parsed->size.has_value(), c.has_size) << c.text;
    ASSERT_EQ(parsed->position.has_value(), c.has_position) << c.text;
    if (c.has_size) {
      EXPECT_EQ(parsed->size->width, c.width) << c.text;
      EXPECT_EQ(parsed->size->height, c.height) << c.text;
    }
    if (c.has_position) {
      EXPECT_EQ(parsed->position->x, c.x) << c.text;
      EXPECT_EQ(parsed->position->y, c.y) << c.text;
    }
  }
}

TEST(QuestionPlacement, CentredAcrossAThirdOfTheFreeHeightAbove) {
  struct Case {
    int width, height;
    Box screen;
    Corner expected;
  };
  // In the first row 1280 - 222 leaves 1058, half of which is 529, and 1024 - 68 leaves 956, a
  // third of which is 318 in whole numbers.
  constexpr Case kCases[] = {
      {222, 68, {0, 0, 1280, 1024}, {529, 318}},
      {300, 100, {1280, 0, 1920, 1080}, {1280 + 810, 326}},
      // Larger than the screen: pinned to its left and top edges.
      {1500, 1200, {0, 0, 1280, 1024}, {0, 0}},
      {1500, 100, {100, 50, 1280, 1024}, {100, 50 + 308}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(question_position(c.width, c.height, c.screen), c.expected)
        << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace ui::win32
