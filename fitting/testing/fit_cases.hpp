#pragma once

// What every system's fitter must make of the same pictures, which
// testdata/make_fit_cases.sh writes with ImageMagick, exiftool and libwebp's
// and libheif's tools into a folder of the test program's: the Qt
// fitter's tests and the WIC fitter's both run these, so the two cannot
// drift apart on them. Each test program includes this header once and
// instantiates the suite with its fitter and its own way of decoding a copy:
//
//   INSTANTIATE_TEST_SUITE_P(Qt, FitCases, ::testing::Values(fit_cases::Backend{...}),
//                            fit_cases::backend_name);
//
// The copies are read back with the program's own header reading and the
// backend's decoder, and measured against ImageMagick's own Lanczos resize.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fitting/exif_orientation.hpp"
#include "fitting/fitter.hpp"
#include "fitting/pixels.hpp"
#include "fitting/testing/claimed_size.hpp"
#include "fitting/testing/copy_forms.hpp"
#include "imaging/byte_source.hpp"
#include "imaging/picture_layer.hpp"

namespace fitting::fit_cases {

using Bytes = std::vector<std::uint8_t>;

struct Backend {
  const char* name;
  std::function<std::unique_ptr<Fitter>()> make;
  // A copy's pixels as the system decodes them, as 8-bit BGRA; empty where
  // it cannot.
  std::function<Pixels(const Bytes&)> decode;
  // Where make_fit_cases.sh wrote the pictures.
  std::filesystem::path pictures;
  // Where this system's copies of the colour rows' pictures are written
  // (NAME.copy), for the other system's tests; empty: nowhere.
  std::filesystem::path own_copies = {};
  // The other system's copies of them, which this system's must be close to
  // (the Linux program's, for the Windows program's tests); empty: none.
  std::filesystem::path other_copies = {};
};

inline void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

inline std::string backend_name(const ::testing::TestParamInfo<Backend>& info) {
  return info.param.name;
}

inline constexpr Size kBox{1600, 1200};

inline Bytes read_picture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline Size header_size(const Bytes& bytes) {
  imaging::MemorySource source(bytes);
  const auto picture = imaging::picture_layer().identify(source);
  if (!picture) return {};
  return {picture->header.width, picture->header.height};
}

// Peak signal to noise over the colour channels, each weighted by its
// pixel's alpha (the colour of a transparent pixel is nobody's business), and
// over alpha itself.
inline double psnr(const Pixels& a, const Pixels& b) {
  if (a.width != b.width || a.height != b.height || a.bgra.empty()) return 0;
  double error = 0;
  for (std::size_t i = 0; i < a.bgra.size(); i += 4) {
    for (int c = 0; c < 4; ++c) {
      const double x = c == 3 ? a.bgra[i + 3] : a.bgra[i + c] * (a.bgra[i + 3] / 255.0);
      const double y = c == 3 ? b.bgra[i + 3] : b.bgra[i + c] * (b.bgra[i + 3] / 255.0);
      error += (x - y) * (x - y);
    }
  }
  error /= static_cast<double>(a.bgra.size());
  return error == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / error);
}

// The mean difference of two pictures' values, over every channel, in
// 8-bit steps; the whole scale where their sizes differ.
inline double mean_difference(const Pixels& a, const Pixels& b) {
  if (a.width != b.width || a.height != b.height || a.bgra.empty()) return 255;
  double sum = 0;
  for (std::size_t i = 0; i < a.bgra.size(); ++i) sum += std::abs(a.bgra[i] - b.bgra[i]);
  return sum / static_cast<double>(a.bgra.size());
}

// The coding process of a JPEG: the marker of its first start-of-frame
// segment (0xC0 baseline, 0xC2 progressive), 0 when there is none.
inline int start_of_frame(const Bytes& jpeg) {
  for (std::size_t at = 2; at + 4 <= jpeg.size();) {
    if (jpeg[at] != 0xFF) return 0;
    const int marker = jpeg[at + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      return marker;
    }
    at += 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
  }
  return 0;
}

inline bool holds_exif(const Bytes& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text.find(std::string_view("Exif\0\0", 6)) != std::string_view::npos;
}

// Red, lime, blue and yellow quarters, clockwise from the top left, seen at
// the middle of each quarter.
inline void expect_quarters(const Pixels& p, const std::string& name) {
  ASSERT_FALSE(p.bgra.empty()) << name << " does not decode";
  struct Spot {
    std::uint32_t x, y;
    std::uint8_t b, g, r;
    const char* colour;
  };
  const Spot spots[] = {{p.width / 4, p.height / 4, 0, 0, 255, "red"},
                        {p.width * 3 / 4, p.height / 4, 0, 255, 0, "lime"},
                        {p.width / 4, p.height * 3 / 4, 255, 0, 0, "blue"},
                        {p.width * 3 / 4, p.height * 3 / 4, 0, 255, 255, "yellow"}};
  for (const Spot& s : spots) {
    const std::uint8_t* px = &p.bgra[(std::size_t{s.y} * p.width + s.x) * 4];
    EXPECT_TRUE(std::abs(px[0] - s.b) < 40 && std::abs(px[1] - s.g) < 40 &&
                std::abs(px[2] - s.r) < 40)
        << name << " at " << s.x << "," << s.y << " is not " << s.colour << " but BGR "
        << int{px[0]} << "," << int{px[1]} << "," << int{px[2]};
  }
}

// Each quarter's own channels (red, lime, blue, yellow as expect_quarters
// places them) well above its others.
inline void expect_own_channels(const Pixels& p, const std::string& name) {
  ASSERT_EQ(p.width, 1600u) << name;
  struct Spot {
    std::uint32_t x, y;
    const char* colour;
    bool b, g, r;  // its own channels
  };
  constexpr Spot kSpots[] = {{400, 300, "red", false, false, true},
                             {1200, 300, "lime", false, true, false},
                             {400, 900, "blue", true, false, false},
                             {1200, 900, "yellow", false, true, true}};
  for (const Spot& s : kSpots) {
    const std::uint8_t* px = &p.bgra[(std::size_t{s.y} * p.width + s.x) * 4];
    const bool own[] = {s.b, s.g, s.r};
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        if (own[a] && !own[b]) {
          EXPECT_GE(px[a] - px[b], 60) << name << ", " << s.colour << ": BGR " << int{px[0]} << ","
                                       << int{px[1]} << "," << int{px[2]};
        }
      }
    }
  }
}

class FitCases : public ::testing::TestWithParam<Backend> {
 protected:
  FitCases() : fitter_(GetParam().make()) {}
  std::optional<Copy> fit(const std::string& name, Format format, bool png_shown = true,
                          Size box = kBox) {
    return fitter_->fit(fixture(name), format, box, testing::copy_forms(png_shown));
  }
  Pixels decoded(const Bytes& bytes) const { return GetParam().decode(bytes); }
  Bytes fixture(const std::string& name) const { return read_picture(GetParam().pictures / name); }
  std::unique_ptr<Fitter> fitter_;
};

TEST_P(FitCases, EachCopyIsOfItsFormatAtTheFittedUprightSize) {
  struct Case {
    const char* name;
    Format format;
    Size fitted;
  };
  constexpr Case kCases[] = {
      {"upright.jpg", Format::jpeg, {1600, 1200}}, {"turned_6.jpg", Format::jpeg, {900, 1200}},
      {"turned_8.jpg", Format::jpeg, {900, 1200}}, {"progressive.jpg", Format::jpeg, {1600, 1200}},
      {"alpha.png", Format::png, {1600, 1200}},    {"picture.bmp", Format::bmp, {1500, 1200}},
  };
  for (const Case& c : kCases) {
    const auto copy = fit(c.name, c.format);
    ASSERT_TRUE(copy) << c.name;
    EXPECT_EQ(copy->format, c.format) << c.name;
    EXPECT_EQ(header_size(copy->bytes), c.fitted) << c.name;
    const Pixels pixels = decoded(copy->bytes);
    EXPECT_EQ(pixels.width, c.fitted.width) << c.name;
    switch (c.format) {
      case Format::jpeg:
        EXPECT_EQ(start_of_frame(copy->bytes), 0xC0) << c.name << " is not a baseline JPEG";
        EXPECT_FALSE(holds_exif(copy->bytes)) << c.name << " still carries its Exif block";
        EXPECT_EQ(exif_orientation(copy->bytes), 1) << c.name;
        break;
      case Format::png:
        ASSERT_GT(copy->bytes.size(), 26u);
        EXPECT_EQ(copy->bytes[25], 6) << c.name << " is not a PNG with alpha";  // IHDR colour type
        break;
      case Format::bmp:
        ASSERT_GT(copy->bytes.size(), 30u);
        EXPECT_EQ(copy->bytes[28], 24) << c.name << " is not a 24-bit BMP";  // bits per pixel
        break;
      default:
        ADD_FAILURE() << c.name << " is of a format that is not fitted";
    }
  }
}

// Every orientation Exif names, of JPEGs large and small, and of a TIFF.
TEST_P(FitCases, ATurnedPictureComesBackUpright) {
  for (const char* name :
       {"upright.jpg", "turned_6.jpg", "turned_8.jpg", "small_2.jpg", "small_3.jpg", "small_4.jpg",
        "small_5.jpg", "small_7.jpg", "turned_6.tif"}) {
    const bool tiff = std::string_view(name).ends_with(".tif");
    const auto copy = fit(name, tiff ? Format::tiff : Format::jpeg);
    ASSERT_TRUE(copy) << name;
    expect_quarters(decoded(copy->bytes), name);
  }
}

// A BMP with transparency stays one: a 32-bit BMP whose alpha the system and
// ImageMagick read.
TEST_P(FitCases, ABmpWithTransparencyKeepsIt) {
  const auto copy = fit("alpha.bmp", Format::bmp);
  ASSERT_TRUE(copy);
  ASSERT_GT(copy->bytes.size(), 30u);
  EXPECT_EQ(copy->bytes[28], 32) << "bits per pixel";
  EXPECT_EQ(header_size(copy->bytes), (Size{1600, 1200}));
  const Pixels pixels = decoded(copy->bytes);
  ASSERT_EQ(pixels.width, 1600u);
  // The alpha falls from opaque at the left to clear at the right.
  EXPECT_GT(pixels.bgra[(std::size_t{600} * pixels.width + 10) * 4 + 3], 215);
  EXPECT_LT(pixels.bgra[(std::size_t{600} * pixels.width + 1590) * 4 + 3], 40);
}

// Every other form becomes a JPEG, or a PNG where it has transparency and
// the game shows PNG, else a JPEG of it on white; upright. WebP, HEIC and
// AVIF need codecs that not every system has (Wine has none of them):
// without one the picture gives nothing and the fitter names what is
// missing.
TEST_P(FitCases, OtherFormsBecomeJpegsOrPngs) {
  struct Other {
    const char* name;
    Format format;
    bool png_shown;
    Format made;
    Size fitted;
  };
  constexpr Other kOthers[] = {{"quarters.gif", Format::gif, true, Format::jpeg, {1600, 1200}},
                               {"quarters.tif", Format::tiff, true, Format::jpeg, {1600, 1200}},
                               {"turned_6.tif", Format::tiff, true, Format::jpeg, {900, 1200}},
                               {"transparent.tif", Format::tiff, true, Format::png, {1600, 1200}},
                               {"transparent.tif", Format::tiff, false, Format::jpeg, {1600, 1200}},
                               {"quarters.webp", Format::webp, true, Format::jpeg, {1600, 1200}},
                               {"quarters.heic", Format::heif, true, Format::jpeg, {1600, 1200}},
                               {"quarters.avif", Format::avif, true, Format::jpeg, {1600, 1200}}};
  for (const Other& o : kOthers) {
    const auto copy = fit(o.name, o.format, o.png_shown);
    const bool codec = fitter_->missing_decoder(o.format).empty();
    if (!codec) {
      std::printf("%s: no codec on this system\n", o.name);
      EXPECT_FALSE(copy) << o.name;
      continue;
    }
    ASSERT_TRUE(copy) << o.name;
    EXPECT_EQ(copy->format, o.made) << o.name;
    EXPECT_EQ(header_size(copy->bytes), o.fitted) << o.name;
    const Pixels pixels = decoded(copy->bytes);
    if (std::string_view(o.name) != "transparent.tif") {
      expect_quarters(pixels, o.name);
      continue;
    }
    // The left half is opaque, the right half clear: kept as alpha in a PNG,
    // white in a JPEG.
    ASSERT_EQ(pixels.width, 1600u);
    const std::uint8_t* right = &pixels.bgra[(std::size_t{300} * pixels.width + 1200) * 4];
    if (o.made == Format::png) {
      EXPECT_EQ(right[3], 0) << o.name;
    } else {
      EXPECT_TRUE(right[0] > 240 && right[1] > 240 && right[2] > 240) << o.name << " is not white";
    }
  }
}

// Workers fit on threads of their own and make the copies the fitter's own
// thread makes, byte for byte.
TEST_P(FitCases, WorkersMakeTheSameCopiesAtOnce) {
  EXPECT_GE(fitter_->workers(), 1u);
  const std::vector<std::pair<std::string, Format>> pictures{{"upright.jpg", Format::jpeg},
                                                             {"alpha.png", Format::png},
                                                             {"quarters.gif", Format::gif},
                                                             {"quarters.tif", Format::tiff}};
  std::vector<std::future<std::optional<Copy>>> running;
  running.reserve(pictures.size());
  for (const auto& [name, format] : pictures) {
    running.push_back(std::async(std::launch::async, [this, name = name, format = format] {
      return fitter_->fit(fixture(name), format, kBox, testing::kPngShown);
    }));
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto alone =
        fitter_->fit(fixture(pictures[i].first), pictures[i].second, kBox, testing::kPngShown);
    const auto at_once = running[i].get();
    ASSERT_TRUE(alone && at_once) << pictures[i].first;
    EXPECT_TRUE(alone->bytes == at_once->bytes) << pictures[i].first;
  }
}

// The PNG copies are lossless, so they measure the scaling alone: every
// system's copy is resampled by the program's own Lanczos filter, as
// ImageMagick's reference is (a PNG in sRGB said the old way, and one that
// says nothing of its colour, keep their values). The JPEG copy's figure is
// bounded by its encoding at quality 90: Wine's encoder halves the chroma
// whatever it is asked, and ImageMagick's own 4:2:0 quality-90 JPEG of its
// reference scores 36.7 dB against it.
TEST_P(FitCases, CopiesAreAsGoodAsImageMagicksLanczos) {
  struct Measured {
    const char* name;
    Format format;
    const char* reference;
    double at_least;  // dB
  };
  const Measured kMeasured[] = {{"alpha.png", Format::png, "alpha_lanczos.png", 60.0},
                                {"alpha_plain.png", Format::png, "alpha_lanczos.png", 60.0},
                                {"plasma.jpg", Format::jpeg, "plasma_lanczos.png", 36.0}};
  for (const Measured& m : kMeasured) {
    const auto copy = fit(m.name, m.format);
    ASSERT_TRUE(copy) << m.name;
    const double db = psnr(decoded(copy->bytes), decoded(fixture(m.reference)));
    std::printf("%s: %.2f dB against ImageMagick's Lanczos\n", m.name, db);
    EXPECT_GE(db, m.at_least) << m.name;
  }
}

// The root of the mean square difference of the colour channels, 0 to 1 of
// the full scale; 1 where the sizes differ.
inline double rmse(const Pixels& a, const Pixels& b) {
  if (a.width != b.width || a.height != b.height || a.bgra.empty()) return 1;
  double sum = 0;
  for (std::size_t i = 0; i < a.bgra.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      const double d = (a.bgra[i + c] - b.bgra[i + c]) / 255.0;
      sum += d * d;
    }
  }
  return std::sqrt(sum / (static_cast<double>(a.bgra.size()) / 4 * 3));
}

// An HDR picture's PQ values (a PNG's cICP chunk tells them) come back as
// the SDR picture they were written from; shown as they are, they lie 0.13
// from it, flat and grey.
TEST_P(FitCases, AnHdrPictureComesBackAsItsSdrPicture) {
  const auto copy = fit("hdr_pq.png", Format::png);
  ASSERT_TRUE(copy);
  EXPECT_EQ(header_size(copy->bytes), (Size{1600, 1200}));
  const double off = rmse(decoded(copy->bytes), decoded(fixture("hdr_pq_sdr_lanczos.png")));
  std::printf("hdr_pq.png: RMSE %.4f against its SDR picture\n", off);
  EXPECT_LE(off, 0.05);
}

// Photos in colour spaces other than sRGB come out in sRGB as ImageMagick
// turns them through Little CMS (perceptual, black-point compensation): an
// RMSE of at most 0.03 of the full scale (an Adobe RGB photo's own values,
// its profile ignored, are 18 dB off). A photo whose profile is broken keeps
// its values (those of plasma.jpg), as the JPEG copy of them does. Where a
// backend is given the other system's copies, its own are within `apart` of
// them on average: within one 8-bit step where the copy is lossless (0.02
// measured: both resample alike, and the two colour engines agree); the JPEG
// copies differ by their encoders already (Wine's writes quality 76 and
// halves the chroma: 2.27 steps apart where neither turns any colour, 2.7 to
// 3.0 with the colours turned, inks included).
TEST_P(FitCases, ColoursComeOutInSrgb) {
  struct Colour {
    const char* name;
    Format format;
    const char* reference;
    double at_least;  // dB
    double apart;     // 8-bit steps from the other system's copy, on average
  };
  constexpr Colour kColours[] = {
      {"adobe_rgb.jpg", Format::jpeg, "adobe_rgb_in_srgb.png", 30.5, 3},
      {"adobe_rgb.png", Format::png, "adobe_rgb_png_in_srgb.png", 30.5, 1},
      {"cmyk.jpg", Format::jpeg, "cmyk_in_srgb.png", 30.5, 4},
      {"cmyk.tif", Format::tiff, "cmyk_tif_in_srgb.png", 30.5, 4},
      {"profile_cut.jpg", Format::jpeg, "plasma_lanczos.png", 36.0, 3},
      {"profile_zeroed.jpg", Format::jpeg, "plasma_lanczos.png", 36.0, 3},
      {"profile_cmyk_in_rgb.jpg", Format::jpeg, "plasma_lanczos.png", 36.0, 3},
  };
  for (const Colour& c : kColours) {
    const auto copy = fit(c.name, c.format);
    ASSERT_TRUE(copy) << c.name;
    EXPECT_EQ(header_size(copy->bytes), (Size{1600, 1200})) << c.name;
    const Pixels pixels = decoded(copy->bytes);
    const double db = psnr(pixels, decoded(fixture(c.reference)));
    std::printf("%s: %.2f dB against %s\n", c.name, db, c.reference);
    EXPECT_GE(db, c.at_least) << c.name;
    const std::string copy_name = std::string(c.name) + ".copy";
    if (!GetParam().own_copies.empty()) {
      std::filesystem::create_directories(GetParam().own_copies);
      std::ofstream out(GetParam().own_copies / copy_name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(copy->bytes.data()),
                static_cast<std::streamsize>(copy->bytes.size()));
      EXPECT_TRUE(out.flush()) << copy_name;
    }
    if (!GetParam().other_copies.empty()) {
      const std::filesystem::path other = GetParam().other_copies / copy_name;
      ASSERT_TRUE(std::filesystem::exists(other)) << other << ": the other system's tests make it";
      const double apart = mean_difference(pixels, decoded(read_picture(other)));
      std::printf("%s: %.2f of 255 from the other system's copy on average\n", c.name, apart);
      EXPECT_LE(apart, c.apart) << c.name;
    }
  }
}

// A CMYK JPEG without a profile comes out in its colours too: through the
// system's press profile, whose inks cannot make the quarters' full colours,
// or through none where the system has none (Wine).
TEST_P(FitCases, ACmykJpegWithoutAProfileComesOutInItsColours) {
  const auto copy = fit("quarters_cmyk.jpg", Format::jpeg);
  ASSERT_TRUE(copy);
  EXPECT_EQ(header_size(copy->bytes), (Size{1600, 1200}));
  expect_own_channels(decoded(copy->bytes), "quarters_cmyk.jpg");
}

TEST_P(FitCases, APictureWithinTheBoxKeepsItsSize) {
  const auto copy = fit("picture.bmp", Format::bmp, true, {4000, 4000});
  ASSERT_TRUE(copy);
  EXPECT_EQ(header_size(copy->bytes), (Size{2000, 1600}));
}

TEST_P(FitCases, DamagedOrTooLargePicturesGiveNothing) {
  // The program's own reading takes the huge picture's size, so it is a
  // picture the fitter would otherwise decode whole.
  ASSERT_EQ(header_size(fixture("huge.bmp")), (Size{17000, 16000}));
  EXPECT_FALSE(fit("huge.bmp", Format::bmp));
  EXPECT_FALSE(fit("cut.jpg", Format::jpeg));
  // A frame header that claims 60000 x 60000 over the scans of 4032 x 3024,
  // which a decoder would decode and grey out.
  const Bytes lying = testing::with_claimed_size(fixture("plasma.jpg"), 60000, 60000);
  ASSERT_NE(lying, fixture("plasma.jpg"));
  EXPECT_FALSE(fitter_->fit(lying, Format::jpeg, kBox, testing::kPngShown));
  Bytes png = fixture("alpha.png");
  png.resize(png.size() / 2);
  EXPECT_FALSE(fitter_->fit(png, Format::png, kBox, testing::kPngShown));
  const Bytes text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  EXPECT_FALSE(fitter_->fit(text, Format::jpeg, kBox, testing::kPngShown));
  EXPECT_FALSE(fitter_->fit({}, Format::png, kBox, testing::kPngShown));
}

}  // namespace fitting::fit_cases
