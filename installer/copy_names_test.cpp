#include "installer/copy_names.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "installer/survey.hpp"
#include "text/windows_names.hpp"

namespace installer {
namespace {

std::vector<std::string> copy_names_of(const std::vector<std::string>& names) {
  std::vector<Picture> goodfiles;
  for (const std::string& name : names) {
    Picture picture;
    picture.name = name;
    goodfiles.push_back(picture);
  }
  name_copies(goodfiles);
  std::vector<std::string> given;
  given.reserve(goodfiles.size());
  for (const Picture& picture : goodfiles) given.push_back(picture.copy_name);
  return given;
}

TEST(NameCopiesTest, EveryCopyHasANameOfItsOwnAsWindowsComparesThem) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> copies;
  };
  const Case kCases[] = {
      {{"a.jpg", "b.bmp"}, {"a.jpg", "b.bmp"}},
      // Numbered in listing order, whichever comes first.
      {{"IMG_0001.JPG", "img_0001.jpg"}, {"IMG_0001.JPG", "img_0001 (2).jpg"}},
      {{"img_0001.jpg", "IMG_0001.JPG"}, {"img_0001.jpg", "IMG_0001 (2).JPG"}},
      {{"Cat.jpg", "cat.jpg", "CAT.JPG"}, {"Cat.jpg", "cat (2).jpg", "CAT (3).JPG"}},
      {{"\xC3\x89t\xC3\xA9.jpg", "\xC3\xA9T\xC3\x89.jpg"},
       {"\xC3\x89t\xC3\xA9.jpg", "\xC3\xA9T\xC3\x89 (2).jpg"}},
      // A number a picture has of its own is taken too.
      {{"x.jpg", "x (2).jpg", "X.jpg"}, {"x.jpg", "x (2).jpg", "X (3).jpg"}},
      {{"x.jpg", "X.jpg", "x (2).jpg"}, {"x.jpg", "X (3).jpg", "x (2).jpg"}},
      // Names Windows cannot hold; one it holds as it is keeps it.
      {{"a:b.jpg", "a_b.jpg", "what?.jpg"}, {"a_b (2).jpg", "a_b.jpg", "what_.jpg"}},
      {{"CON.jpg", "con_.jpg"}, {"CON_ (2).jpg", "con_.jpg"}},
      {{"back\\slash.jpg"}, {"back_slash.jpg"}},
  };
  for (const Case& c : kCases) EXPECT_EQ(copy_names_of(c.names), c.copies) << c.names.front();
}

TEST(NameCopiesTest, NumberedNamesOfLongNamesFit) {
  const std::string stem(251, 'n');
  const auto copies = copy_names_of({stem + ".jpg", stem + ".JPG"});
  EXPECT_EQ(copies[0], stem + ".jpg");
  EXPECT_EQ(copies[1], std::string(247, 'n') + " (2).JPG");
}

// The fitting step's names: a copy in another format takes its source's stem
// with its own extension, unless a picture of the run keeps that name, and
// always a name that fits.
TEST(CopyNamesTest, ACopyInAnotherFormatKeepsClearOfTheNamesPicturesKeep) {
  const std::string stem(251, 'N');
  Picture photo;
  photo.name = stem + ".jpg";
  photo.format = imaging::Format::jpeg;
  photo.width = 100;
  photo.height = 100;
  Picture heic;
  heic.name = stem + ".HEIC";
  heic.format = imaging::Format::heif;
  Picture small_heic;
  small_heic.name = "IMG_0002.heic";
  small_heic.format = imaging::Format::heif;
  Picture twin;
  twin.name = "img_0002.JPG";
  twin.format = imaging::Format::jpeg;
  CopyNames names({photo, twin}, {{heic, 0}, {small_heic, 1}}, false);
  const std::string heic_copy = names.name_for(heic, imaging::Format::jpeg);
  // NAME.HEIC.jpg is too long, and cut short it is the photo's name.
  EXPECT_EQ(heic_copy, std::string(247, 'N') + " (2).jpg");
  EXPECT_EQ(names.name_for(small_heic, imaging::Format::jpeg), "IMG_0002.heic.jpg");
}

Picture picture_of(const std::string& name, imaging::Format format, std::uint32_t width = 100,
                   std::uint32_t height = 100) {
  Picture picture;
  picture.name = name;
  picture.format = format;
  picture.width = width;
  picture.height = height;
  return picture;
}

// The rule case by case: the pictures the run keeps, those it fits, whether
// the game shows PNG, and the copies asked for in order, each of one of the
// pictures fitted in a format, with the name it is given.
TEST(CopyNamesTest, EachCopyIsNamedByTheRule) {
  using imaging::Format;
  struct Copy {
    std::size_t of;
    Format format;
    std::string name;
  };
  struct Case {
    const char* what;
    std::vector<Picture> kept;
    std::vector<Picture> fitted;
    bool png_shown;
    std::vector<Copy> copies;
  };
  const Picture large_jpeg = picture_of("big.JPG", Format::jpeg, 4000, 3000);
  const Picture large_png = picture_of("shot.png", Format::png, 4000, 3000);
  const Case kCases[] = {
      {"another format: the stem and its extension",
       {picture_of("a.jpg", Format::jpeg)},
       {picture_of("IMG_1.HEIC", Format::heif)},
       false,
       {{0, Format::jpeg, "IMG_1.jpg"}}},
      {"a picture kept has the stem's name, as Windows compares names",
       {picture_of("img_1.JPG", Format::jpeg)},
       {picture_of("IMG_1.heic", Format::heif)},
       false,
       {{0, Format::jpeg, "IMG_1.heic.jpg"}}},
      {"and the whole name's too: numbered",
       {picture_of("img_1.JPG", Format::jpeg), picture_of("IMG_1.heic.jpg", Format::jpeg)},
       {picture_of("IMG_1.heic", Format::heif)},
       false,
       {{0, Format::jpeg, "IMG_1.heic (2).jpg"}}},
      {"its own format keeps its name", {}, {large_jpeg}, false, {{0, Format::jpeg, "big.JPG"}}},
      {"a PNG where the game shows none becomes a JPEG",
       {},
       {large_png},
       false,
       {{0, Format::jpeg, "shot.jpg"}}},
      {"a PNG where the game shows PNG keeps its name",
       {},
       {large_png},
       true,
       {{0, Format::png, "shot.png"}}},
      {"a transparent picture's PNG copy",
       {picture_of("logo.png", Format::png)},
       {picture_of("logo.webp", Format::webp)},
       true,
       {{0, Format::png, "logo.webp.png"}}},
      {"two copies of one stem",
       {},
       {picture_of("p.heic", Format::heif), picture_of("p.webp", Format::webp)},
       false,
       {{0, Format::jpeg, "p.jpg"}, {1, Format::jpeg, "p.webp.jpg"}}},
      {"a name Windows cannot hold",
       {},
       {picture_of("a:b.heic", Format::heif)},
       false,
       {{0, Format::jpeg, "a_b.jpg"}}},
      {"a GIF, offered a copy by its name",
       {},
       {picture_of("anim.gif", Format::gif)},
       false,
       {{0, Format::jpeg, "anim.jpg"}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<PictureToFit> to_fit;
    for (std::size_t i = 0; i < c.fitted.size(); ++i) to_fit.push_back({c.fitted[i], i});
    CopyNames names(c.kept, to_fit, c.png_shown);
    for (const Copy& copy : c.copies) {
      EXPECT_EQ(names.name_for(c.fitted[copy.of], copy.format), copy.name);
    }
  }
}

}  // namespace
}  // namespace installer
