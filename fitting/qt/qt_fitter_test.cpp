// The Qt fitter on real pictures written by ImageMagick and exiftool (made by
// testdata/make_fit_fixtures.sh into the folder named by VANTREL_FIT_DIR, each
// with ImageMagick's own upright Lanczos copy of it within 1600 x 1200 beside
// it): each copy must have the fitted size and the format the game shows, look
// like ImageMagick's, and be written as the game and a viewer expect, which
// ImageMagick's identify reads back from the written file. HEIF and AVIF
// pictures come from libheif's heif-enc, WebP ones from libwebp's tools. It
// runs every fitter's cases too (testing/fit_cases.hpp), its copies decoded by
// Qt.
#include "fitting/qt/qt_fitter.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fitting/testing/claimed_size.hpp"
#include "fitting/testing/copy_forms.hpp"
#include "fitting/testing/fit_cases.hpp"

namespace fitting::qt {
namespace {

namespace fs = std::filesystem;

constexpr Size kBox{1600, 1200};

fs::path fixture(const std::string& name) {
  const char* dir = std::getenv("VANTREL_FIT_DIR");
  return fs::path(dir == nullptr ? "" : dir) / name;
}

using fit_cases::read_picture;

// What identify reads from the file, in the given format.
std::string identified(const fs::path& path, const char* format) {
  const std::string command =
      std::string("identify -format '") + format + "' '" + path.string() + "' 2>/dev/null";
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) text += chunk;
    pclose(pipe);
  }
  return text;
}

// Peak signal-to-noise ratio over the premultiplied colour of both, and their
// alpha where either has any, in dB; 0 where the sizes differ.
double psnr(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 0;
  const QImage x = a.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  const bool alpha = a.hasAlphaChannel() || b.hasAlphaChannel();
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    const std::uint8_t* p = x.constScanLine(row);
    const std::uint8_t* q = y.constScanLine(row);
    for (int i = 0; i < x.width() * 4; ++i) {
      if (i % 4 == 3 && !alpha) continue;
      const double d = static_cast<double>(p[i]) - static_cast<double>(q[i]);
      sum += d * d;
    }
  }
  const double mse = sum / (double{1} * x.width() * x.height() * (alpha ? 4 : 3));
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A copy's pixels within this of ImageMagick's conversion into sRGB: an
// RMSE of at most 0.03 of the full scale (the picture's own values, profile
// ignored, are 18 dB off for Adobe RGB).
constexpr double kInSrgb = 30.5;

struct Case {
  const char* name;
  Format format;
  Size fitted;
  // identify's "%m %[interlace] %[orientation] %[channels] %[profile:icc]"
  // of the copy: the format, baseline, no orientation tag, the channels, and
  // no colour profile (its pixels are sRGB).
  const char* identified;
  int bmp_bits = 0;  // of a BMP copy: 24, or 32 with alpha
  // The copy's format, where it is not the source's.
  Format made = Format::unknown;
  bool png_shown = true;
  // ImageMagick's copy to compare with, beside the source: its name's end.
  const char* reference = ".ref.png";
  double least_psnr = 37;
};

const Case kCases[] = {
    // In Adobe RGB: its copy converted, after the scale (ImageMagick's before).
    {"photo_o1.jpg",
     Format::jpeg,
     {1600, 1200},
     "JPEG None Undefined srgb ",
     0,
     Format::unknown,
     true,
     ".ref.png",
     kInSrgb},
    {"photo_o6.jpg", Format::jpeg, {900, 1200}, "JPEG None Undefined srgb "},
    {"photo_o8.jpg", Format::jpeg, {900, 1200}, "JPEG None Undefined srgb "},
    {"progressive.jpg", Format::jpeg, {1600, 1200}, "JPEG None Undefined srgb "},
    {"cmyk.jpg",
     Format::jpeg,
     {1600, 1200},
     "JPEG None Undefined srgb ",
     0,
     Format::unknown,
     true,
     ".ref.png",
     kInSrgb},
    {"cmyk_profile.jpg",
     Format::jpeg,
     {1600, 1200},
     "JPEG None Undefined srgb ",
     0,
     Format::unknown,
     true,
     ".ref.png",
     kInSrgb},
    {"alpha16.png", Format::png, {1600, 1200}, "PNG None Undefined srgba "},
    {"picture.bmp", Format::bmp, {1500, 1200}, "BMP3 None Undefined srgb ", 24},
    {"alpha.bmp", Format::bmp, {1500, 1200}, "BMP None Undefined srgba ", 32},
    // Forms the game cannot show: a JPEG, or a PNG where there is
    // transparency and the game shows PNG, else a JPEG of it on white.
    {"photo_irot.heic", Format::heif, {900, 1200}, "JPEG None Undefined srgb ", 0, Format::jpeg},
    {"photo.avif", Format::avif, {1600, 1200}, "JPEG None Undefined srgb ", 0, Format::jpeg},
    {"alpha_lossy.webp",
     Format::webp,
     {1600, 1200},
     "PNG None Undefined srgba ",
     0,
     Format::png,
     true,
     ".ref.png",
     45},
    {"alpha_lossy.webp",
     Format::webp,
     {1600, 1200},
     "JPEG None Undefined srgb ",
     0,
     Format::jpeg,
     false,
     ".white.ref.png"},
    // Within the limits, so not scaled: the PNG holds what the WebP holds.
    {"alpha_lossless.webp",
     Format::webp,
     {800, 600},
     "PNG None Undefined srgba ",
     0,
     Format::png,
     true,
     ".ref.png",
     45},
    {"animated.webp", Format::webp, {640, 480}, "JPEG None Undefined srgb ", 0, Format::jpeg},
    {"deep.tif", Format::tiff, {1600, 1200}, "JPEG None Undefined srgb ", 0, Format::jpeg},
    {"pages.tif", Format::tiff, {640, 480}, "JPEG None Undefined srgb ", 0, Format::jpeg},
    {"alpha.tif",
     Format::tiff,
     {1600, 1200},
     "PNG None Undefined srgba ",
     0,
     Format::png,
     true,
     ".ref.png",
     45},
    {"alpha.tif",
     Format::tiff,
     {1600, 1200},
     "JPEG None Undefined srgb ",
     0,
     Format::jpeg,
     false,
     ".white.ref.png"},
    // Photos in colour spaces other than sRGB, their pixels turned into it.
    {"prophoto16.tif",
     Format::tiff,
     {1600, 1200},
     "JPEG None Undefined srgb ",
     0,
     Format::jpeg,
     true,
     ".ref.png",
     kInSrgb},
    {"cmyk16_tiles.tif",
     Format::tiff,
     {900, 1200},
     "JPEG None Undefined srgb ",
     0,
     Format::jpeg,
     true,
     ".ref.png",
     kInSrgb},
    {"cmyk.tif",
     Format::tiff,
     {1600, 1200},
     "JPEG None Undefined srgb ",
     0,
     Format::jpeg,
     true,
     ".ref.png",
     kInSrgb},
    {"grey.jpg",
     Format::jpeg,
     {1600, 1200},
     "JPEG None Undefined gray ",
     0,
     Format::unknown,
     true,
     ".ref.png",
     kInSrgb},
    {"grey_alpha.png",
     Format::png,
     {1600, 1200},
     "PNG None Undefined srgba ",
     0,
     Format::unknown,
     true,
     ".ref.png",
     kInSrgb},
    {"display_p3.heic",
     Format::heif,
     {1600, 1200},
     "JPEG None Undefined srgb ",
     0,
     Format::jpeg,
     true,
     ".ref.png",
     kInSrgb},
    {"display_p3_nclx.heic",
     Format::heif,
     {1600, 1200},
     "JPEG None Undefined srgb ",
     0,
     Format::jpeg,
     true,
     ".ref.png",
     kInSrgb},
    {"adobe_rgb.webp",
     Format::webp,
     {1600, 1200},
     "JPEG None Undefined srgb ",
     0,
     Format::jpeg,
     true,
     ".ref.png",
     kInSrgb},
    {"gamma_chrm.png",
     Format::png,
     {1600, 1200},
     "PNG None Undefined srgb ",
     0,
     Format::unknown,
     true,
     ".ref.png",
     kInSrgb},
};

class FitsRealPictures : public ::testing::TestWithParam<Case> {};

TEST_P(FitsRealPictures, AsImageMagickWouldUprightInItsOwnFormat) {
  const Case& c = GetParam();
  const auto source = read_picture(fixture(c.name));
  ASSERT_FALSE(source.empty()) << "no fixture " << fixture(c.name) << "; is VANTREL_FIT_DIR set?";

  QtFitter fitter;
  const auto copy = fitter.fit(source, c.format, kBox, testing::copy_forms(c.png_shown));
  ASSERT_TRUE(copy.has_value());
  const Format made = c.made == Format::unknown ? c.format : c.made;
  EXPECT_EQ(copy->format, made);

  const char* extension = made == Format::jpeg ? ".jpg" : made == Format::png ? ".png" : ".bmp";
  const fs::path written =
      fs::path(::testing::TempDir()) /
      (std::string("fitted_") + c.name + (c.png_shown ? "" : "_white") + extension);
  {
    std::ofstream out(written, std::ios::binary);
    out.write(reinterpret_cast<const char*>(copy->bytes.data()),
              static_cast<std::streamsize>(copy->bytes.size()));
  }
  EXPECT_EQ(identified(written, "%w %h"),
            std::to_string(c.fitted.width) + " " + std::to_string(c.fitted.height));
  EXPECT_EQ(identified(written, "%m %[interlace] %[orientation] %[channels] %[profile:icc]"),
            c.identified);
  if (made == Format::jpeg) {
    EXPECT_EQ(identified(written, "%Q"), "90");
  }
  if (made == Format::bmp) {
    EXPECT_EQ(copy->bytes[28], c.bmp_bits) << "bits per pixel";
  }

  QImage ours;
  ASSERT_TRUE(ours.loadFromData(copy->bytes.data(), static_cast<int>(copy->bytes.size())));
  const QImage reference(QString::fromStdString(fixture(c.name).string() + c.reference));
  EXPECT_GE(psnr(ours, reference), c.least_psnr);
}

INSTANTIATE_TEST_SUITE_P(Table, FitsRealPictures, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           std::string name = param.param.name;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return param.param.png_shown ? name : name + "_without_png";
                         });

// The root of the mean square difference of the colour channels, 0 to 1 of
// the full scale; 1 where the sizes differ.
double rmse(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 1;
  const QImage x = a.convertToFormat(QImage::Format_RGB888);
  const QImage y = b.convertToFormat(QImage::Format_RGB888);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    const std::uint8_t* p = x.constScanLine(row);
    const std::uint8_t* q = y.constScanLine(row);
    for (int i = 0; i < x.width() * 3; ++i) {
      const double d = (static_cast<double>(p[i]) - static_cast<double>(q[i])) / 255;
      sum += d * d;
    }
  }
  return std::sqrt(sum / (3.0 * x.width() * x.height()));
}

// HDR photos (testdata/make_colour_fixtures.sh): PQ's and HLG's values of an
// SDR picture, their colour told by coded colour, an ICC profile's cicp tag or
// a PNG's cICP chunk, come back as that SDR picture; PQ values whose colour
// tells no transfer are shown as they are, as before; and an SDR picture
// beside an HDR one in its file is copied from itself. Shown as they are (as
// the program showed them before it tone-mapped them), the PQ values lie 0.20
// from the SDR picture, the HLG ones 0.10.
TEST(QtFitter, HdrPicturesComeBackAsTheirSdrPictures) {
  struct Hdr {
    const char* name;
    Format format;
    double most_rmse;
  };
  constexpr Hdr kHdr[] = {
      {"hdr_pq.heic", Format::heif, 0.05},     {"hdr_hlg.heic", Format::heif, 0.05},
      {"hdr_pq_icc.heic", Format::heif, 0.05}, {"hdr_pq.png", Format::png, 0.05},
      {"hdr_unsaid.heic", Format::heif, 0.02}, {"sdr_beside_hdr.heic", Format::heif, 0.02}};
  QtFitter fitter;
  for (const Hdr& h : kHdr) {
    const auto source = read_picture(fixture(h.name));
    ASSERT_FALSE(source.empty()) << h.name;
    const auto copy = fitter.fit(source, h.format, kBox, testing::kPngShown);
    ASSERT_TRUE(copy) << h.name;
    QImage ours;
    ASSERT_TRUE(ours.loadFromData(copy->bytes.data(), static_cast<int>(copy->bytes.size())));
    EXPECT_EQ(ours.size(), QSize(1600, 1200)) << h.name;
    const QImage reference(QString::fromStdString(fixture(h.name).string() + ".ref.png"));
    const double off = rmse(ours, reference);
    std::printf("%s: RMSE %.4f against its reference\n", h.name, off);
    EXPECT_LE(off, h.most_rmse) << h.name;
  }
}

// A copy as Qt reads it, as 8-bit BGRA.
Pixels decoded_by_qt(const std::vector<std::uint8_t>& bytes) {
  QImage image;
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) return {};
  image.convertTo(QImage::Format_ARGB32);
  Pixels pixels{
      static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()), {}};
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* line = image.constScanLine(y);
    pixels.bgra.insert(pixels.bgra.end(), line, line + std::size_t{pixels.width} * 4);
  }
  return pixels;
}

using fit_cases::Backend;
using fit_cases::FitCases;
INSTANTIATE_TEST_SUITE_P(Qt, FitCases,
                         ::testing::Values(Backend{"Qt",
                                                   [] { return std::make_unique<QtFitter>(); },
                                                   decoded_by_qt, VANTREL_FIT_CASES_DIR,
                                                   /*own_copies=*/VANTREL_FIT_COPIES_DIR}),
                         fit_cases::backend_name);

// The program's package brings every decoder the forms need.
TEST(QtFitter, LacksNoDecoder) {
  QtFitter fitter;
  for (const Format format : {Format::heif, Format::avif, Format::webp, Format::tiff, Format::gif})
    EXPECT_EQ(fitter.missing_decoder(format), "") << static_cast<int>(format);
}

void put_le32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Pictures that cannot be fitted give nothing, and never a copy of the part
// that could be read.
TEST(QtFitter, GivesNothingForDamagedPictures) {
  const auto photo = read_picture(fixture("photo_o1.jpg"));
  const auto png = read_picture(fixture("alpha16.png"));
  auto bmp = read_picture(fixture("picture.bmp"));
  const auto heic = read_picture(fixture("photo_irot.heic"));
  const auto avif = read_picture(fixture("photo.avif"));
  const auto webp = read_picture(fixture("alpha_lossy.webp"));
  const auto tiff = read_picture(fixture("deep.tif"));
  ASSERT_FALSE(photo.empty() || png.empty() || bmp.empty() || heic.empty() || avif.empty() ||
               webp.empty() || tiff.empty());
  const auto half = [](const std::vector<std::uint8_t>& bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2);
  };
  struct Damaged {
    const char* what;
    std::vector<std::uint8_t> bytes;
    Format format;
  };
  std::vector<Damaged> damaged{
      {"a JPEG cut off halfway", {photo.begin(), photo.begin() + photo.size() / 2}, Format::jpeg},
      {"a JPEG cut off in its header", {photo.begin(), photo.begin() + 400}, Format::jpeg},
      {"a PNG cut off halfway", {png.begin(), png.begin() + png.size() / 2}, Format::png},
      {"a BMP cut off halfway", {bmp.begin(), bmp.begin() + bmp.size() / 2}, Format::bmp},
      {"a PNG given as a JPEG", png, Format::jpeg},
      {"a HEIC cut off halfway", half(heic), Format::heif},
      {"an AVIF cut off halfway", half(avif), Format::avif},
      {"a WebP cut off halfway", half(webp), Format::webp},
      {"a TIFF cut off halfway", half(tiff), Format::tiff},
      {"a WebP given as a HEIC", webp, Format::heif},
  };
  // A JPEG cut in its scan with its end marker kept, and ones whose frame
  // header claims more than its scans hold (over 4032 x 3024): every marker is
  // whole. Claimed 16000 x 12000, the scans are long enough for the frame,
  // and the decoder tells that the data ran out; claimed 60000 x 60000, they
  // are too short for it, which the wholeness check tells before decoding.
  std::vector<std::uint8_t> cut_scan(photo.begin(), photo.begin() + photo.size() / 2);
  cut_scan.insert(cut_scan.end(), {0xFF, 0xD9});
  damaged.push_back({"a JPEG cut in its scan, its end marker kept", cut_scan, Format::jpeg});
  // The same of a CMYK JPEG, which libjpeg reads for the program itself.
  const auto cmyk = read_picture(fixture("cmyk_profile.jpg"));
  ASSERT_FALSE(cmyk.empty());
  std::vector<std::uint8_t> cut_cmyk(cmyk.begin(), cmyk.begin() + cmyk.size() / 2);
  cut_cmyk.insert(cut_cmyk.end(), {0xFF, 0xD9});
  damaged.push_back({"a CMYK JPEG cut in its scan, its end marker kept", cut_cmyk, Format::jpeg});
  damaged.push_back({"a CMYK JPEG whose header claims more than its scan",
                     testing::with_claimed_size(cmyk, 16000, 12000), Format::jpeg});
  // A CMYK TIFF, which libtiff reads for the program itself, cut short or
  // with its compressed inks damaged halfway.
  const auto cmyk_tiff = read_picture(fixture("cmyk.tif"));
  ASSERT_GT(cmyk_tiff.size(), 8192u);
  damaged.push_back({"a CMYK TIFF cut off halfway", half(cmyk_tiff), Format::tiff});
  auto spoilt_tiff = cmyk_tiff;
  std::fill_n(spoilt_tiff.begin() + static_cast<std::ptrdiff_t>(spoilt_tiff.size() / 2), 4096,
              std::uint8_t{0xA5});
  damaged.push_back({"a CMYK TIFF whose inks are damaged halfway", spoilt_tiff, Format::tiff});
  const auto lying = testing::with_claimed_size(photo, 16000, 12000);
  ASSERT_NE(lying, photo) << "no frame header found";
  damaged.push_back({"a JPEG whose header claims more than its scan", lying, Format::jpeg});
  damaged.push_back({"a JPEG whose header claims 60000 x 60000",
                     testing::with_claimed_size(photo, 60000, 60000), Format::jpeg});
  // A BMP whose header claims 20000 x 20000 (more than kMaxPixels) over the
  // pixels of 2000 x 1600.
  put_le32(bmp, 18, 20000);
  put_le32(bmp, 22, 20000);
  damaged.push_back({"a BMP larger than the program holds", bmp, Format::bmp});

  QtFitter fitter;
  for (const Damaged& d : damaged) {
    EXPECT_FALSE(fitter.fit(d.bytes, d.format, kBox, testing::kPngShown).has_value()) << d.what;
  }
}

// The fitter on several threads at once, as the program runs it: each copy is
// the one it makes on its own, whatever the others fit meanwhile (small
// pictures beside large ones: what one picture may allocate is no business of
// another's).
TEST(QtFitter, ManyAtOnceMakeWhatEachMakesAlone) {
  QImage small(48, 32, QImage::Format_RGB32);
  small.fill(Qt::darkCyan);
  QByteArray small_png;
  QBuffer buffer(&small_png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && small.save(&buffer, "PNG"));
  struct Picture {
    std::vector<std::uint8_t> bytes;
    Format format;
  };
  const std::vector<Picture> pictures{
      {{small_png.begin(), small_png.end()}, Format::png},
      {read_picture(fixture("deep.tif")), Format::tiff},
      {read_picture(fixture("alpha16.png")), Format::png},
      {read_picture(fixture("picture.bmp")), Format::bmp},
  };
  QtFitter fitter;
  std::vector<std::vector<std::uint8_t>> alone;
  for (const Picture& p : pictures) {
    ASSERT_FALSE(p.bytes.empty());
    const auto copy = fitter.fit(p.bytes, p.format, kBox, testing::kPngShown);
    ASSERT_TRUE(copy);
    alone.push_back(copy->bytes);
  }
  constexpr int kThreads = 8;
  constexpr int kRounds = 6;
  std::vector<int> differing(kThreads, 0);
  std::atomic<int> large_left = kThreads / 2;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Half the threads fit the large pictures in turn, the others the small
      // one over and over until those are done.
      const bool large = t % 2 != 0;
      for (int r = 0; large ? r < kRounds : large_left > 0; ++r) {
        const std::size_t i = large ? 1 + static_cast<std::size_t>(r + t) % 3 : 0;
        const auto copy =
            fitter.fit(pictures[i].bytes, pictures[i].format, kBox, testing::kPngShown);
        if (!copy || copy->bytes != alone[i]) ++differing[t];
      }
      if (large) --large_left;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(differing[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace fitting::qt
