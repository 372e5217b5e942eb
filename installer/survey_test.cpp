#include "installer/survey.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer/testing/pictures.hpp"
#include "platform/fs.hpp"
#include "platform/testing/temp_drive.hpp"

namespace installer {
namespace {

using platform::testing::TempDrive;
using testing::bmp_picture;
using testing::gif_picture;
using testing::jpeg_picture;
using testing::png_picture;

const std::vector<std::string> kWithoutPng{".bmp", ".jpg", ".jpeg"};
const std::vector<std::string> kWithPng{".bmp", ".jpg", ".jpeg", ".png"};

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

struct FileCase {
  const char* name;
  std::string content;
  bool accepted_without_png;
  bool accepted_with_png;
};

// One folder holding every case, so the table also shows that one file's
// verdict never depends on another's.
TEST(SurveyTest, AcceptsByExtensionContentAndSize) {
  const std::string cut_jpeg =
      jpeg_picture(640, 480).substr(0, 24);  // ends before the frame header
  const std::string whole_header_cut_pixels = png_picture(640, 480).substr(0, 8 + 25 + 8);
  const std::string pgm = "P5\n# made by hand\n1600 1200\n255\n" + std::string(8, '\0');
  const FileCase kCases[] = {
      {"exact.jpg", jpeg_picture(1600, 1200), true, true},
      {"too_wide.jpg", jpeg_picture(1601, 1200), false, false},
      {"too_high.jpg", jpeg_picture(1600, 1201), false, false},
      {"portrait.jpg", jpeg_picture(1200, 1600), false, false},
      {"upper.JPG", jpeg_picture(800, 600), true, true},
      {"mixed.Jpeg", jpeg_picture(800, 600), true, true},
      {"bitmap.BMP", bmp_picture(800, 600), true, true},
      {"top_down.bmp", bmp_picture(800, -600), true, true},
      {"tall_top_down.bmp", bmp_picture(800, -1201), false, false},
      {"gif_named.jpg", gif_picture(320, 200), true, true},
      {"png_named.jpg", png_picture(320, 200), true, true},
      {"pgm_named.bmp", pgm, true, true},
      {"real.png", png_picture(320, 200), false, true},
      {"jpeg_named.png", jpeg_picture(320, 200), false, true},
      {"big.png", png_picture(2000, 200), false, false},
      {"animation.gif", gif_picture(10, 10), false, false},
      {"no_extension", jpeg_picture(10, 10), false, false},
      {"jpg", jpeg_picture(10, 10), false, false},
      {"notes.bmp", "These are my notes, not a picture.\n", false, false},
      {"empty.jpg", "", false, false},
      {"cut_short.jpg", cut_jpeg, false, false},
      {"cut_pixels.png", whole_header_cut_pixels, false, true},
      {"wbmp_named.bmp", std::string("\x00\x00\x05\x02\xff\xff", 6), false, false},
  };
  TempDrive drive;
  for (const auto& c : kCases) drive.write(std::string("Pics/") + c.name, c.content);
  drive.make_folder("Pics/holiday.jpg");

  for (const bool png : {false, true}) {
    std::vector<std::string> expected;
    std::uint64_t expected_total = 0;
    for (const auto& c : kCases) {
      if (png ? c.accepted_with_png : c.accepted_without_png) {
        expected.push_back(std::string("C:/Pics/") + c.name);
        expected_total += c.content.size();
      }
    }
    const SurveyResult result = survey("C:/Pics", png ? kWithPng : kWithoutPng);
    EXPECT_EQ(sorted(result.goodfiles), sorted(expected)) << "png " << png;
    EXPECT_EQ(result.total_bytes, expected_total) << "png " << png;
  }
}

TEST(SurveyTest, KeepsTheListingOrderAndThePathTextAsGiven) {
  TempDrive drive;
  for (const char* name : {"c.jpg", "a.jpg", "b.jpg", "d.jpg", "e.jpg"}) {
    drive.write(std::string("Pics/") + name, gif_picture(1, 1));
  }
  const auto listing = platform::list_folder("C:\\Pics\\");
  ASSERT_TRUE(listing);
  std::vector<std::string> expected;
  for (const auto& name : *listing) expected.push_back("C:\\Pics\\" + name);
  EXPECT_EQ(survey("C:\\Pics\\", kWithoutPng).goodfiles, expected);
}

TEST(SurveyTest, AFolderThatCannotBeListedHoldsNoPictures) {
  TempDrive drive;
  drive.write("Pics/a.jpg", gif_picture(1, 1));
  EXPECT_TRUE(survey("C:/Missing", kWithPng).goodfiles.empty());
  EXPECT_TRUE(survey("C:/Pics/a.jpg", kWithPng).goodfiles.empty());
}

TEST(SurveyReportTest, RoundsMegabytesHalfUpToTenths) {
  struct Case {
    std::size_t count;
    std::uint64_t bytes;
    const char* text;
  };
  constexpr Case kCases[] = {
      {1, 0, "Found 1 useful files totalling about 0.0 MB"},
      {3, 49'999, "Found 3 useful files totalling about 0.0 MB"},
      {3, 50'000, "Found 3 useful files totalling about 0.1 MB"},
      {2, 1'234'567, "Found 2 useful files totalling about 1.2 MB"},
      {35, 41'250'000, "Found 35 useful files totalling about 41.3 MB"},
      {35, 41'349'999, "Found 35 useful files totalling about 41.3 MB"},
      {9, 999'950'000, "Found 9 useful files totalling about 1000.0 MB"},
      {1, 12'345'678'901'234, "Found 1 useful files totalling about 12345678.9 MB"},
  };
  for (const auto& c : kCases) {
    SurveyResult result;
    result.goodfiles.assign(c.count, "x.jpg");
    result.total_bytes = c.bytes;
    EXPECT_EQ(survey_report(result), c.text) << c.bytes;
  }
}

}  // namespace
}  // namespace installer
