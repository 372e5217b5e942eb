#include "fitting/fit.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fitting {
namespace {

// What each picture's copy becomes, by the game's rules: its own format where
// the game shows it (and then its pixels are not even looked at), else a JPEG,
// or a PNG for transparent pixels where the game shows PNG; transparent
// pixels going into a JPEG are laid on white.
TEST(FitTest, EachCopyTakesTheFormTheGameShows) {
  struct Case {
    Format format;
    bool png_shown;
    bool transparent;
    CopyForm form;
    bool looked_at;
  };
  const Case kCases[] = {
      {Format::jpeg, false, false, {Format::jpeg, false}, false},
      {Format::bmp, false, true, {Format::bmp, false}, false},
      {Format::png, true, true, {Format::png, false}, false},
      {Format::png, false, true, {Format::jpeg, true}, true},
      {Format::png, false, false, {Format::jpeg, false}, true},
      {Format::gif, true, true, {Format::png, false}, true},
      {Format::gif, false, true, {Format::jpeg, true}, true},
      {Format::heif, true, false, {Format::jpeg, false}, true},
      {Format::webp, true, true, {Format::png, false}, true},
      {Format::tiff, false, false, {Format::jpeg, false}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.format)) + (c.png_shown ? " png shown" : "") +
                 (c.transparent ? " transparent" : ""));
    bool looked = false;
    EXPECT_EQ(copy_form(c.format, c.png_shown,
                        [&] {
                          looked = true;
                          return c.transparent;
                        }),
              c.form);
    EXPECT_EQ(looked, c.looked_at);
  }
}

TEST(FitTest, TakesOnlyWholePicturesOfAFormatWithADecoder) {
  const std::vector<std::uint8_t> cut_jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
  const std::vector<std::uint8_t> some = {1, 2, 3, 4};
  EXPECT_FALSE(takes({}, Format::png, 100));
  EXPECT_FALSE(takes(some, Format::unknown, 100));
  EXPECT_FALSE(takes(some, Format::wbmp, 100));
  EXPECT_FALSE(takes(some, Format::png, 3)) << "more bytes than the system takes";
  EXPECT_TRUE(takes(some, Format::png, 4));
  EXPECT_FALSE(takes(cut_jpeg, Format::jpeg, 100));
  EXPECT_FALSE(takes(some, Format::bmp, 100));
}

}  // namespace
}  // namespace fitting
