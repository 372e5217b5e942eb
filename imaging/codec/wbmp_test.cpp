/*
 * Tests the WBMP codec from its integers up to its place in a registry. Integer cases call _tomb
 * and _frommb directly, writer cases inspect the bytes _save puts in a VectorSink, and reader
 * cases pass hand-written bytes through a local Registry and the layer's load. The round trip
 * joins both halves through saved() and opened_and_loaded(). The last tests use the shared
 * registry(), which keeps its drivers from one test to the next, so they call load() themselves
 * and count on repeated loading having no effect.
 */
#include "imaging/codec/wbmp.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>
#include <vector>

#include "imaging/picture_layer.hpp"

namespace imaging::wbmp {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(WbmpIntegerTest, EncodesAndDecodesTheExamples) {
  struct Case {
    std::uint64_t value;
    Bytes bytes;
  };
  const Case kCases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x81, 0x00}},
      {300, {0x82, 0x2C}},
      {1600, {0x8C, 0x40}},
      {1200, {0x89, 0x30}},
      {16384, {0x81, 0x80, 0x00}},
      {0xFFFFFFFF, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(_tomb(c.value), c.bytes) << c.value;
    // A trailing byte makes the returned index meaningful: it must stop at the integer's own
    // length, not at the end of the bytes.
    Bytes after = c.bytes;
    after.push_back(0x55);  // what follows is not part of the integer
    const auto decoded = _frommb(after);
    ASSERT_TRUE(decoded) << c.value;
    EXPECT_EQ(decoded->first, c.value);
    EXPECT_EQ(decoded->second, c.bytes.size());
  }
}

TEST(WbmpIntegerTest, RefusesIntegersThatRunOffOrDoNotFit) {
  EXPECT_EQ(_frommb(Bytes{}).error(), Error::truncated);
  EXPECT_EQ(_frommb(Bytes{0x81}).error(), Error::truncated);
  // Reading starts at index 1, where both bytes announce another one, so the input ends before the
  // integer does.
  EXPECT_EQ(_frommb(Bytes{0x00, 0x81, 0x80}, 1).error(), Error::truncated);
  EXPECT_EQ(_frommb(Bytes{0x90, 0x80, 0x80, 0x80, 0x00}).error(), Error::too_large);
  // Leading groups of zero bits are allowed, but an endless run stops at the bytes' end.
  EXPECT_EQ(_frommb(Bytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x05})->first, 5u);
  // Four groups of ones already make 0xFFFFFFF, so the fifth byte is refused as too large long
  // before the bytes run out.
  EXPECT_EQ(_frommb(Bytes(1000, 0xFF)).error(), Error::too_large);
  EXPECT_EQ(_frommb(Bytes{0x00, 0x00, 0x82, 0x2C}, 2)->first, 300u);
}

// The same seed gives the same picture on every run, so a failing size can be repeated. Pixels are
// only 0 or 255, the two values a bilevel raster can bring back.
Image random_bilevel(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  Image image = Image::blank("1", width, height);
  std::mt19937 rng(seed);
  for (auto& p : image.pixels) p = (rng() & 1) ? 255 : 0;
  return image;
}

Bytes saved(const Image& image) {
  VectorSink sink;
  const auto result = _save(image, sink, "x.wbmp");
  EXPECT_TRUE(result) << (result ? "" : result.error());
  return sink.bytes();
}

std::expected<Image, Error> opened_and_loaded(const Bytes& bytes) {
  Registry layer;
  layer.add(driver());
  MemorySource source(bytes);
  auto file = layer.open(source);
  if (!file) return std::unexpected(file.error());
  return load(**file);
}

TEST(WbmpWriterTest, Writes300By2AsTheHeaderAndTwoRowsOf38Bytes) {
  Image image = Image::blank("1", 300, 2);
  image.at(0, 0) = 255;    // the leftmost pixel: the top bit of the first byte
  image.at(299, 1) = 255;  // the last pixel: bit 3 of the row's 38th byte
  const Bytes bytes = saved(image);
  // 300 pixels take 38 bytes a row, the last one half used, so the file is 5 header bytes and 2 x
  // 38 of raster.
  ASSERT_EQ(bytes.size(), 81u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), (Bytes{0x00, 0x00, 0x82, 0x2C, 0x02}));
  EXPECT_EQ(bytes[5], 0x80);
  EXPECT_EQ(bytes[5 + 38 + 37], 0x10);  // filler bits clear
  // Of the 76 raster bytes only the two holding a white pixel differ from zero.
  EXPECT_EQ(std::count(bytes.begin() + 5, bytes.end(), 0), 76 - 2);
}

TEST(WbmpWriterTest, RefusesModesOtherThanBilevelBeforeWriting) {
  VectorSink sink;
  const Image grey = Image::blank("L", 4, 4);
  const auto result = _save(grey, sink, "grey.wbmp");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Cannot save L images as WBMP");
  EXPECT_TRUE(sink.bytes().empty());
  // The same sink is reused on purpose: it must still be empty after a check that succeeds.
  EXPECT_TRUE(*_save(Image::blank("1", 4, 4), sink, "x.wbmp", true));
  EXPECT_TRUE(sink.bytes().empty()) << "a check writes nothing";
}

TEST(WbmpReaderTest, OpensByTheHeaderAndReadsPixelsOnlyWhenAsked) {
  Registry layer;
  layer.add(driver());
  // A 5 x 2 header without its raster. Opening must not notice that the rows are absent; only
  // loading may.
  const Bytes header_only{0x00, 0x00, 0x05, 0x02};
  MemorySource source(header_only);
  auto file = layer.open(source);
  ASSERT_TRUE(file);
  EXPECT_EQ((*file)->mode(), "1");
  EXPECT_EQ((*file)->width(), 5u);
  EXPECT_EQ((*file)->height(), 2u);
  ASSERT_EQ((*file)->tile().size(), 1u);
  EXPECT_EQ((*file)->tile()[0].offset, 4u);
  EXPECT_EQ((*file)->tile()[0].layout, "1");
  // The raster needs two bytes from offset 4, so load probes byte 5, which a source of four bytes
  // does not have.
  EXPECT_EQ(load(**file).error(), Error::truncated);

  const Bytes whole{0x00, 0x00, 0x05, 0x02, 0b10100000, 0b01011000};
  const auto image = opened_and_loaded(whole);
  ASSERT_TRUE(image);
  // Only the top five bits of each raster byte count: 10100 gives the first row and 01011 the
  // second; the other three are filler.
  EXPECT_EQ(image->pixels, (Bytes{255, 0, 255, 0, 0, 0, 255, 0, 255, 255}));
}

TEST(WbmpReaderTest, OpensAPictureOfHeightZeroWithAnEmptyRaster) {
  // What the writer makes of a 5 x 0 image, and the same with bytes after it
  // that are no row of it.
  for (const Bytes& bytes : {Bytes{0x00, 0x00, 0x05, 0x00}, Bytes{0x00, 0x00, 0x05, 0x00, 0xFF}}) {
    Registry layer;
    layer.add(driver());
    MemorySource source(bytes);
    auto file = layer.open(source);
    ASSERT_TRUE(file) << bytes.size() << " bytes";
    EXPECT_EQ((*file)->width(), 5u);
    EXPECT_EQ((*file)->height(), 0u);
    const auto image = load(**file);
    ASSERT_TRUE(image) << bytes.size() << " bytes";
    // With no rows the raster length is 0, so load returns a blank image before it looks at any
    // region; the extra FF is never decoded.
    EXPECT_EQ(*image, Image::blank("1", 5, 0));
    // Identifying, which answers with a size to check against limits, still
    // takes no picture of either side zero.
    MemorySource again(bytes);
    EXPECT_FALSE(layer.identify(again));
  }
}

TEST(WbmpReaderTest, RefusesWhatIsNoWbmpPicture) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The cases stop at different steps: some fail _accept, some run out of bytes, "width 0" opens
  // but is dropped by the registry, and "too many pixels" has sides of 16385 and 16384 that each
  // fit but whose product must exceed kMaxPixels.
  const Case kCases[] = {
      {"empty", {}},
      {"one byte", {0x00}},
      {"two bytes", {0x00, 0x00}},
      {"three bytes", {0x00, 0x00, 0x05}},
      {"type 1", {0x01, 0x00, 0x05, 0x02, 0xFF}},
      {"fixed header not 0", {0x00, 0x01, 0x05, 0x02, 0xFF}},
      // The type written in two bytes passes the test, but the width then reads 0.
      {"long type", {0x80, 0x00, 0x00, 0x05, 0x02, 0xFF}},
      {"width 0", {0x00, 0x00, 0x00, 0x02}},
      {"width too large", {0x00, 0x00, 0x90, 0x80, 0x80, 0x80, 0x00, 0x01}},
      {"too many pixels", {0x00, 0x00, 0x81, 0x80, 0x01, 0x81, 0x80, 0x00}},
      {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
  };
  for (const auto& c : kCases) {
    EXPECT_FALSE(opened_and_loaded(c.bytes)) << c.name;
  }
  // The name must be one of the table's, as the search result is used without comparing it with
  // the end.
  auto bytes_of = [&](std::string_view name) {
    return std::ranges::find_if(kCases, [&](const Case& c) { return c.name == name; })->bytes;
  };
  const Bytes long_type_bytes = bytes_of("long type");
  MemorySource long_type(long_type_bytes);
  // _accept decodes 80 00 as type 0 and finds the fixed 0 behind it. _open still starts the width
  // at index 2, reads that same 0, and takes the 5 as the height.
  EXPECT_TRUE(_accept(long_type_bytes));
  WbmpImageFile refused(long_type);
  EXPECT_TRUE(refused.open()) << "the driver reports width 0; the layer refuses it";
  EXPECT_EQ(refused.width(), 0u);

  const Bytes gif_bytes = bytes_of("a GIF");
  MemorySource gif(gif_bytes);
  WbmpImageFile not_wbmp(gif);
  // 'G' is 0x47 with its top bit clear, so it decodes as type 71 and fails the identification
  // test.
  EXPECT_EQ(not_wbmp.open().error(), "not a WBMP file");
}

TEST(WbmpRoundTripTest, EveryWidthReadsBackTheSamePixels) {
  std::vector<std::uint32_t> widths;
  // Widths 1 to 70 cover every count of used bits in a row's last byte, several times over.
  for (std::uint32_t w = 1; w <= 70; ++w) widths.push_back(w);
  // 127 and 128 lie on either side of the step from one to two bytes in the width field.
  for (std::uint32_t w : {127u, 128u, 1600u, 4099u}) widths.push_back(w);
  for (const std::uint32_t width : widths) {
    // Heights 0 (no raster at all) and 1 at every width, and a few rows more.
    for (const std::uint32_t height : {0u, 1u, 2 + width % 5}) {
      const Image image = random_bilevel(width, height, width);
      const auto back = opened_and_loaded(saved(image));
      ASSERT_TRUE(back) << width << " x " << height;
      EXPECT_EQ(*back, image) << width << " x " << height;
    }
  }
}

TEST(WbmpDriverTest, RegistersOnceAndIsChosenByExtensionInAnyCase) {
  EXPECT_EQ(driver().name, "WBMP");
  EXPECT_EQ(driver().description, "Wireless");
  EXPECT_EQ(driver().version, "0.1");
  ASSERT_EQ(driver().extensions.size(), 1u);
  EXPECT_EQ(driver().extensions[0], ".wbmp");
  // Loading twice, on top of what other tests in this process may have done, must leave one entry.
  load();
  load();
  EXPECT_EQ(std::count(registry().drivers().begin(), registry().drivers().end(), &driver()), 1);

  const Image image = random_bilevel(9, 3, 1);
  for (const char* name : {"x.wbmp", "X.WBMP", "photo.Wbmp"}) {
    VectorSink sink;
    EXPECT_TRUE(registry().save(image, sink, name)) << name;
    EXPECT_EQ(sink.bytes(), saved(image)) << name;
  }
  VectorSink by_name;
  // The file name has no extension, so only the named format can select the writer.
  EXPECT_TRUE(registry().save(image, by_name, "no-extension", "WBMP"));
  EXPECT_EQ(by_name.bytes(), saved(image));
  VectorSink unknown;
  EXPECT_FALSE(registry().save(image, unknown, "x.gif"));
  VectorSink grey;
  // The writer's refusal must come through Registry::save with its message unchanged.
  EXPECT_EQ(registry().save(Image::blank("L", 2, 2), grey, "g.wbmp").error(),
            "Cannot save L images as WBMP");
}

TEST(WbmpDriverTest, AnEarlierDriverGetsTheFirstChance) {
  struct Claimer final : ImageFile {
    explicit Claimer(ByteSource& s) : ImageFile(s) {}
    std::expected<void, std::string> _open() override {
      mode_ = "L";
      // The size must not be zero: the registry drops an opened picture of width 0 and would go on
      // to the WBMP driver.
      width_ = height_ = 1;
      return {};
    }
  };
  // Static because the registry keeps only a pointer to the driver. Its save stays null, so it
  // could never be chosen as a writer.
  static const FormatDriver claims_everything{
      .name = "CLAIMER",
      .accept = [](std::span<const std::uint8_t>) { return true; },
      .make_reader = [](ByteSource& s) -> std::unique_ptr<ImageFile> {
        return std::make_unique<Claimer>(s);
      },
  };
  Registry layer;
  layer.add(claims_everything);
  layer.add(driver());
  const Bytes wbmp{0x00, 0x00, 0x05, 0x02, 0, 0};
  MemorySource source(wbmp);
  // The bytes are a WBMP header that the second driver would take too, so the mode "L" shows that
  // the order of adding decides.
  EXPECT_EQ((*layer.open(source))->mode(), "L");
}

TEST(WbmpDriverTest, TheSurveyLayerKeepsToItsFiveFormats) {
  // Fills the shared pixel registry first, so that the checks below show it does not leak into the
  // survey's layer.
  load();
  EXPECT_EQ(picture_layer().drivers().size(), 5u);
  const Bytes wbmp = saved(random_bilevel(16, 16, 3));
  MemorySource source(wbmp);
  EXPECT_FALSE(picture_layer().identify(source));
  MemorySource again(wbmp);
  // The same bytes are known to the pixel registry, so the refusal above comes from the survey's
  // choice of drivers, not from a damaged file.
  EXPECT_TRUE(registry().identify(again));
}

}  // namespace
}  // namespace imaging::wbmp
