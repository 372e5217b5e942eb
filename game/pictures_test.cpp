/*
 * Pins the picture rules to literal values, so that a changed row of kPictureFormats shows up
 * here. One table runs each format through the lookups under both Png values; the other tests
 * check the copy format and the extension lists.
 */
#include "game/pictures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

using imaging::Format;

struct FormatCase {
  Format format;
  bool shown_without_png;
  bool shown_with_png;
  bool other_form;
  // Falls back to the JPEG row's: gif has a row without a copy extension and netpbm has no row,
  // and both give ".jpg".
  const char* copy_extension;
};

// What becomes of a picture of each format the program tells apart.
TEST(PicturesTest, EachFormatIsShownOrCopiedAsTheGameWants) {
  const FormatCase cases[] = {
      {Format::jpeg, true, true, false, ".jpg"},      {Format::bmp, true, true, false, ".bmp"},
      {Format::png, false, true, false, ".png"},      {Format::gif, false, false, false, ".jpg"},
      {Format::heif, false, false, true, ".jpg"},     {Format::avif, false, false, true, ".jpg"},
      {Format::webp, false, false, true, ".jpg"},     {Format::tiff, false, false, true, ".jpg"},
      {Format::netpbm, false, false, false, ".jpg"},  {Format::wbmp, false, false, false, ".jpg"},
      {Format::unknown, false, false, false, ".jpg"},
  };
  for (const FormatCase& c : cases) {
    // Puts the format's number in a failure message, since the cases share the same checks.
    SCOPED_TRACE(static_cast<int>(c.format));
    EXPECT_EQ(game_shows(c.format, Png::not_shown), c.shown_without_png);
    EXPECT_EQ(game_shows(c.format, Png::shown), c.shown_with_png);
    EXPECT_EQ(is_other_form(c.format), c.other_form);
    EXPECT_EQ(copy_extension(c.format), c.copy_extension);
  }
}

TEST(PicturesTest, ACopyOfATransparentPictureIsAPngOnlyWherePngIsShown) {
  EXPECT_EQ(new_copy_format(true, Png::shown), Format::png);
  EXPECT_EQ(new_copy_format(true, Png::not_shown), Format::jpeg);
  EXPECT_EQ(new_copy_format(false, Png::shown), Format::jpeg);
}

TEST(PicturesTest, TheExtensionsTakenAndOfferedCopies) {
  EXPECT_EQ(shown_extensions(Png::not_shown), (std::vector<std::string>{".bmp", ".jpg", ".jpeg"}));
  EXPECT_EQ(shown_extensions(Png::shown),
            (std::vector<std::string>{".bmp", ".jpg", ".jpeg", ".png"}));
  // The order is the table's. ".gif" is in it although is_other_form is false for gif, because the
  // list goes by Shown::never alone.
  EXPECT_EQ(other_form_extensions(), (std::vector<std::string>{".heic", ".heif", ".avif", ".webp",
                                                               ".tif", ".tiff", ".gif"}));
  EXPECT_EQ(largest_picture_text(), "1600 x 1200");
}

}  // namespace
}  // namespace game
