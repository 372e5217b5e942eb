#include "fitting/fit.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "fitting/testing/copy_forms.hpp"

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
    EXPECT_EQ(copy_form(c.format, testing::copy_forms(c.png_shown),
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

// A system's imaging that records what the fitting asks of it: its pictures
// are stored at `stored`, turned by `orientation`, and decoded into pixels of
// `decoded_scale` times the size asked (0: none), all of `colour`.
struct Asked {
  Size decoded_at;
  Size into_srgb_of;
  Format encoded_as = Format::unknown;
  bool encoded_transparent = false;
  std::vector<std::uint8_t> encoded_pixel;  // the first pixel given to encode
};

class RecordingImaging final : public ImagingFitter {
 public:
  Size stored{4000, 3000};
  int orientation = 1;
  unsigned decoded_scale = 1;
  bool decodes_smaller = false;
  std::vector<std::uint8_t> colour{10, 20, 30, 255};
  bool opens = true;
  bool encodes = true;
  bool throws = false;
  Asked asked;
  int opened = 0;

 protected:
  std::uint64_t most_bytes() const override { return 1000; }
  std::unique_ptr<OpenedPicture> open(std::span<const std::uint8_t>, Format) override {
    ++opened;
    if (!opens) return nullptr;
    return std::make_unique<Picture>(*this);
  }

 private:
  class Picture final : public OpenedPicture {
   public:
    explicit Picture(RecordingImaging& imaging) : imaging_(imaging) {}
    Size stored() const override { return imaging_.stored; }
    int orientation() const override { return imaging_.orientation; }
    std::optional<Pixels> decoded(Size at_least) override {
      imaging_.asked.decoded_at = at_least;
      if (imaging_.throws) throw std::bad_alloc();
      if (imaging_.decoded_scale == 0) return std::nullopt;
      Pixels pixels{at_least.width * imaging_.decoded_scale - (imaging_.decodes_smaller ? 1 : 0),
                    at_least.height * imaging_.decoded_scale,
                    {}};
      for (std::size_t i = 0; i < std::size_t{pixels.width} * pixels.height; ++i)
        pixels.bgra.insert(pixels.bgra.end(), imaging_.colour.begin(), imaging_.colour.end());
      return pixels;
    }
    void into_srgb(Pixels& pixels) override {
      imaging_.asked.into_srgb_of = {pixels.width, pixels.height};
    }
    std::optional<std::vector<std::uint8_t>> encoded(const Pixels& pixels, Format format,
                                                     bool transparent) override {
      imaging_.asked.encoded_as = format;
      imaging_.asked.encoded_transparent = transparent;
      imaging_.asked.encoded_pixel.assign(pixels.bgra.begin(), pixels.bgra.begin() + 4);
      if (!imaging_.encodes) return std::nullopt;
      return std::vector<std::uint8_t>{'c', 'o', 'p', 'y'};
    }

   private:
    RecordingImaging& imaging_;
  };
};

const std::vector<std::uint8_t> kPicture{'p', 'i', 'c'};

// A whole BMP of one pixel: 54 bytes of headers and one row of 4.
std::vector<std::uint8_t> whole_bmp() {
  std::vector<std::uint8_t> bmp(58, 0);
  const auto le32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  le32(2, 58);
  le32(10, 54);
  le32(14, 40);
  le32(18, 1);
  le32(22, 1);
  bmp[26] = 1;
  bmp[28] = 24;
  return bmp;
}
constexpr Size kBox{1600, 1200};

// The copy is decoded as stored at the fitted size (larger where the decoder
// gives more, resampled down), turned upright, turned into sRGB at its
// fitted size and encoded in the form the game shows.
TEST(ImagingFitterTest, DecodesAsStoredAtTheFittedSizeAndTurnsUpright) {
  struct Case {
    Size stored;
    int orientation;
    unsigned decoded_scale;
    Size decoded_at;
    Size copy;
  };
  const Case kCases[] = {
      {{4000, 3000}, 1, 1, {1600, 1200}, {1600, 1200}},
      {{4000, 3000}, 1, 2, {1600, 1200}, {1600, 1200}},
      // Stored a quarter turn off: decoded as stored, fitted upright.
      {{4000, 3000}, 6, 2, {1200, 900}, {900, 1200}},
      {{3000, 4000}, 8, 1, {1200, 1600}, {1600, 1200}},
      {{3000, 4000}, 3, 1, {900, 1200}, {900, 1200}},
      // Within the box: kept at its size.
      {{800, 600}, 5, 1, {800, 600}, {600, 800}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.stored.width) + "x" + std::to_string(c.stored.height) + " " +
                 std::to_string(c.orientation));
    RecordingImaging imaging;
    imaging.stored = c.stored;
    imaging.orientation = c.orientation;
    imaging.decoded_scale = c.decoded_scale;
    const auto copy = imaging.fit(kPicture, Format::webp, kBox, testing::kPngNotShown);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->format, Format::jpeg);
    EXPECT_EQ(copy->bytes, (std::vector<std::uint8_t>{'c', 'o', 'p', 'y'}));
    EXPECT_EQ(imaging.asked.decoded_at, c.decoded_at);
    EXPECT_EQ(imaging.asked.into_srgb_of, c.copy);
    EXPECT_EQ(imaging.asked.encoded_pixel, (std::vector<std::uint8_t>{10, 20, 30, 255}));
  }
}

// Transparent pixels going into a JPEG are laid on white first; a BMP with
// transparency is written by the program's own writer, as 32 bits, and one
// without by the system's encoder.
TEST(ImagingFitterTest, TransparencyGoesOnWhiteOrIntoTheProgramsOwnBmp) {
  RecordingImaging imaging;
  imaging.colour = {0, 0, 0, 0};
  auto copy = imaging.fit(kPicture, Format::gif, kBox, testing::kPngNotShown);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->format, Format::jpeg);
  EXPECT_EQ(imaging.asked.encoded_pixel, (std::vector<std::uint8_t>{255, 255, 255, 255}));
  EXPECT_FALSE(imaging.asked.encoded_transparent);

  imaging.asked = {};
  copy = imaging.fit(kPicture, Format::gif, kBox, testing::kPngShown);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->format, Format::png);
  EXPECT_EQ(imaging.asked.encoded_pixel, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_TRUE(imaging.asked.encoded_transparent);

  imaging.asked = {};
  copy = imaging.fit(whole_bmp(), Format::bmp, kBox, testing::kPngShown);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->format, Format::bmp);
  EXPECT_EQ(imaging.asked.encoded_as, Format::unknown) << "the system's encoder was asked";
  ASSERT_GT(copy->bytes.size(), 30u);
  EXPECT_EQ(copy->bytes[28], 32) << "bits per pixel";

  imaging.colour = {0, 0, 0, 255};
  copy = imaging.fit(whole_bmp(), Format::bmp, kBox, testing::kPngShown);
  ASSERT_TRUE(copy);
  EXPECT_EQ(imaging.asked.encoded_as, Format::bmp);
  EXPECT_FALSE(imaging.asked.encoded_transparent);
  EXPECT_EQ(copy->bytes, (std::vector<std::uint8_t>{'c', 'o', 'p', 'y'}));
}

// Whatever step fails, the picture gives no copy: not taken, not opened,
// stored without a size, decoded smaller than asked or not at all, out of
// memory while decoding, not encoded.
TEST(ImagingFitterTest, AnyFailedStepGivesNothing) {
  struct Case {
    const char* what;
    void (*spoil)(RecordingImaging&);
    std::size_t bytes = 3;
  };
  const Case kCases[] = {
      {"more bytes than the system takes", [](RecordingImaging&) {}, 1001},
      {"not opened", [](RecordingImaging& i) { i.opens = false; }},
      {"stored without a size",
       [](RecordingImaging& i) {
         i.stored = {0, 3000};
       }},
      {"not decoded", [](RecordingImaging& i) { i.decoded_scale = 0; }},
      {"decoded smaller than asked", [](RecordingImaging& i) { i.decodes_smaller = true; }},
      {"out of memory", [](RecordingImaging& i) { i.throws = true; }},
      {"not encoded", [](RecordingImaging& i) { i.encodes = false; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    RecordingImaging imaging;
    c.spoil(imaging);
    const std::vector<std::uint8_t> picture(c.bytes, 'p');
    EXPECT_FALSE(imaging.fit(picture, Format::png, kBox, testing::kPngShown));
    EXPECT_EQ(imaging.opened, c.bytes > 1000 ? 0 : 1);
  }
}

}  // namespace
}  // namespace fitting
