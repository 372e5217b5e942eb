/*
 * Checks the placing of questions and the reading of geometry text with tables of plain values,
 * without making a window. Both functions depend on their arguments alone, so the cases can stand
 * in any order.
 */
#include <gtest/gtest.h>

#include "ui/qt/geometry_text.hpp"
#include "ui/qt/placement.hpp"

namespace ui::qt {
namespace {

TEST(QuestionPositionTest, CentresAcrossAndLeavesAThirdAbove) {
  struct Case {
    QSize dialog;
    QRect screen;
    QPoint expected;
  };
  // In the first case (1024 - 300) / 2 = 362 and (768 - 100) / 3 = 222, rounded down. The screen's
  // origin is added last: on the screen at y -768 the same 222 gives -546.
  const Case kCases[] = {
      {{300, 100}, {0, 0, 1024, 768}, {362, 222}},
      {{301, 101}, {0, 0, 1024, 768}, {361, 222}},
      {{400, 200}, {0, 0, 1920, 1080}, {760, 293}},
      {{1024, 768}, {0, 0, 1024, 768}, {0, 0}},
      // A second screen to the right of or above the first.
      {{300, 100}, {1024, 0, 1280, 1024}, {1514, 308}},
      {{300, 100}, {0, -768, 1024, 768}, {362, -546}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(question_position(c.dialog, c.screen), c.expected)
        << c.dialog.width() << "x" << c.dialog.height() << " on " << c.screen.width() << "x"
        << c.screen.height() << "+" << c.screen.x() << "+" << c.screen.y();
  }
}

TEST(QuestionPositionTest, NeverLeavesTheScreenLeftOrTop) {
  struct Case {
    QSize dialog;
    QRect screen;
    QPoint expected;
  };
  // A width of 2000 on 1024 would give -488, which is held at 0. That happens before the origin is
  // added, so the last case lands on its screen's corner (1024, 100).
  const Case kCases[] = {
      {{2000, 100}, {0, 0, 1024, 768}, {0, 222}},
      {{300, 1000}, {0, 0, 1024, 768}, {362, 0}},
      {{2000, 1000}, {0, 0, 1024, 768}, {0, 0}},
      {{2000, 1000}, {1024, 100, 800, 600}, {1024, 100}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(question_position(c.dialog, c.screen), c.expected)
        << c.dialog.width() << "x" << c.dialog.height();
  }
}

TEST(ParseGeometryTest, ReadsSizeAndOffset) {
  struct Case {
    const char* text;
    std::optional<QSize> size;
    std::optional<QPoint> position;
  };
  // The plus only separates, and the number after it may have its own sign: "+-10" is -10.
  const Case kCases[] = {
      {"800x600+0+0", QSize(800, 600), QPoint(0, 0)},
      {"1024x700+30+40", QSize(1024, 700), QPoint(30, 40)},
      {"640X480+-10+-20", QSize(640, 480), QPoint(-10, -20)},
      {"320x200", QSize(320, 200), std::nullopt},
      {"+15+25", std::nullopt, QPoint(15, 25)},
  };
  for (const auto& c : kCases) {
    const auto geometry = parse_geometry(c.text);
    // Stops here on a refusal, since the lines below read through the optional.
    ASSERT_TRUE(geometry.has_value()) << c.text;
    EXPECT_EQ(geometry->size, c.size) << c.text;
    EXPECT_EQ(geometry->position, c.position) << c.text;
  }
}

TEST(ParseGeometryTest, RefusesWhatIsNoGeometry) {
  // Text must match to its end, so a half offset or trailing junk spoils the whole. The last width
  // is beyond the range of a 32-bit int.
  for (const char* text :
       {"", "800", "800x", "x600", "800x600+0", "800x600+", "800x600+a+0", "800x600+0+0junk",
        "-800x600", "800x-600", "800 x 600", "800x600-0-0", "99999999999x600"}) {
    EXPECT_FALSE(parse_geometry(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace ui::qt
