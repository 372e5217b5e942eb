// The WIC fitter on real files that ImageMagick and exiftool wrote (by
// testdata/make_fixtures.sh into the folder named by VANTREL_FIT_DIR): the
// copies are read back with the program's own header reading and decoded with
// WIC, and measured against ImageMagick's own Lanczos resize.
#include "fitting/win32/wic_fitter.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fitting/exif_orientation.hpp"
#include "fitting/pixels.hpp"
#include "fitting/testing/claimed_size.hpp"
#include "imaging/byte_source.hpp"
#include "imaging/picture_layer.hpp"

namespace fitting::win32 {
namespace {

using Microsoft::WRL::ComPtr;
using Bytes = std::vector<std::uint8_t>;

constexpr Size kBox{1600, 1200};

Bytes fixture(const std::string& name) {
  const char* dir = std::getenv("VANTREL_FIT_DIR");
  if (dir == nullptr) {
    ADD_FAILURE() << "VANTREL_FIT_DIR is not set";
    return {};
  }
  std::ifstream in(std::filesystem::path(dir) / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Size header_size(const Bytes& bytes) {
  imaging::MemorySource source(bytes);
  const auto picture = imaging::picture_layer().identify(source);
  if (!picture) return {};
  return {picture->header.width, picture->header.height};
}

// The picture decoded by WIC, as 8-bit BGRA.
Pixels decoded(const Bytes& bytes) {
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  Pixels pixels;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&factory))) ||
      FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size()))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                              &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) ||
      FAILED(frame->GetSize(&pixels.width, &pixels.height)) ||
      FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom))) {
    ADD_FAILURE() << "WIC does not decode the copy";
    return {};
  }
  pixels.bgra.resize(std::size_t{pixels.width} * pixels.height * 4);
  EXPECT_TRUE(SUCCEEDED(converter->CopyPixels(
      nullptr, pixels.width * 4, static_cast<UINT>(pixels.bgra.size()), pixels.bgra.data())));
  return pixels;
}

// Peak signal to noise over the colour channels, each weighted by its
// pixel's alpha (the colour of a transparent pixel is nobody's business), and
// over alpha itself.
double psnr(const Pixels& a, const Pixels& b) {
  if (a.width != b.width || a.height != b.height) return 0;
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

// The coding process of a JPEG: the marker of its first start-of-frame
// segment (0xC0 baseline, 0xC2 progressive), 0 when there is none.
int start_of_frame(const Bytes& jpeg) {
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

bool holds_exif(const Bytes& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text.find(std::string_view("Exif\0\0", 6)) != std::string_view::npos;
}

class WicFitterTest : public ::testing::Test {
 protected:
  std::optional<Bytes> fit(const std::string& name, Format format, Size box = kBox) {
    const Bytes picture = fixture(name);
    auto copy = fitter_.fit(picture, format, box, /*png_shown=*/true);
    if (!copy) return std::nullopt;
    return std::move(copy->bytes);
  }
  WicFitter fitter_;
};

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

TEST_F(WicFitterTest, EachCopyIsOfItsFormatAtTheFittedUprightSize) {
  for (const Case& c : kCases) {
    const auto copy = fit(c.name, c.format);
    ASSERT_TRUE(copy) << c.name;
    EXPECT_EQ(header_size(*copy), c.fitted) << c.name;
    const Pixels pixels = decoded(*copy);
    EXPECT_EQ(pixels.width, c.fitted.width) << c.name;
    switch (c.format) {
      case Format::jpeg:
        EXPECT_EQ(start_of_frame(*copy), 0xC0) << c.name << " is not a baseline JPEG";
        EXPECT_FALSE(holds_exif(*copy)) << c.name << " still carries its Exif block";
        EXPECT_EQ(exif_orientation(*copy), 1) << c.name;
        break;
      case Format::png:
        ASSERT_GT(copy->size(), 26u);
        EXPECT_EQ((*copy)[25], 6) << c.name << " is not a PNG with alpha";  // IHDR colour type
        break;
      case Format::bmp:
        ASSERT_GT(copy->size(), 30u);
        EXPECT_EQ((*copy)[28], 24) << c.name << " is not a 24-bit BMP";  // bits per pixel
        break;
      default:
        ADD_FAILURE() << c.name << " is of a format that is not fitted";
    }
  }
}

// Red, lime, blue and yellow quarters, clockwise from the top left, seen at
// the middle of each quarter.
void expect_quarters(const Pixels& p, const std::string& name) {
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

TEST_F(WicFitterTest, ATurnedPhotoComesBackUpright) {
  for (const char* name : {"upright.jpg", "turned_6.jpg", "turned_8.jpg", "small_2.jpg",
                           "small_3.jpg", "small_4.jpg", "small_5.jpg", "small_7.jpg"}) {
    const auto copy = fit(name, Format::jpeg);
    ASSERT_TRUE(copy) << name;
    expect_quarters(decoded(*copy), name);
  }
}

// A BMP with transparency stays one: a 32-bit BMP whose alpha WIC and
// ImageMagick read, written by the program itself, since WIC's encoder under
// Wine writes 24 bits only.
TEST_F(WicFitterTest, ABmpWithTransparencyKeepsIt) {
  const auto copy = fit("alpha.bmp", Format::bmp);
  ASSERT_TRUE(copy);
  ASSERT_GT(copy->size(), 30u);
  EXPECT_EQ((*copy)[28], 32) << "bits per pixel";
  EXPECT_EQ(header_size(*copy), (Size{1600, 1200}));
  const Pixels pixels = decoded(*copy);
  // The alpha falls from opaque at the left to clear at the right.
  EXPECT_GT(pixels.bgra[(std::size_t{600} * pixels.width + 10) * 4 + 3], 215);
  EXPECT_LT(pixels.bgra[(std::size_t{600} * pixels.width + 1590) * 4 + 3], 40);
}

// Every other form that WIC decodes becomes a JPEG, or a PNG where it has
// transparency and the game shows PNG, else a JPEG of it on white; upright.
TEST_F(WicFitterTest, OtherFormsBecomeJpegsOrPngs) {
  struct Other {
    const char* name;
    Format format;
    bool png_shown;
    Format made;
    Size fitted;
  };
  constexpr Other kOthers[] = {
      {"quarters.gif", Format::gif, true, Format::jpeg, {1600, 1200}},
      {"quarters.tif", Format::tiff, true, Format::jpeg, {1600, 1200}},
      {"turned_6.tif", Format::tiff, true, Format::jpeg, {900, 1200}},
      {"transparent.tif", Format::tiff, true, Format::png, {1600, 1200}},
      {"transparent.tif", Format::tiff, false, Format::jpeg, {1600, 1200}}};
  for (const Other& o : kOthers) {
    EXPECT_EQ(fitter_.missing_decoder(o.format), "") << o.name;
    const auto copy = fitter_.fit(fixture(o.name), o.format, kBox, o.png_shown);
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
    const std::uint8_t* right = &pixels.bgra[(std::size_t{300} * pixels.width + 1200) * 4];
    if (o.made == Format::png) {
      EXPECT_EQ(right[3], 0) << o.name;
    } else {
      EXPECT_TRUE(right[0] > 240 && right[1] > 240 && right[2] > 240) << o.name << " is not white";
    }
  }
}

// WebP, HEIC and AVIF pictures need codecs that not every Windows has (Wine
// has none of them): without one the picture gives nothing, with one a JPEG
// of it.
TEST_F(WicFitterTest, FormsWithoutACodecGiveNothing) {
  for (const auto& [name, format] :
       {std::pair{"quarters.webp", Format::webp}, std::pair{"quarters.heic", Format::heif},
        std::pair{"quarters.avif", Format::avif}}) {
    const auto copy = fitter_.fit(fixture(name), format, kBox, true);
    std::printf("%s: %s\n", name, copy ? "decoded" : "no codec on this system");
    // Without a codec the fitter says which the system lacks.
    EXPECT_EQ(fitter_.missing_decoder(format).empty(), copy.has_value()) << name;
    if (!copy) continue;
    EXPECT_EQ(copy->format, Format::jpeg) << name;
    expect_quarters(decoded(copy->bytes), name);
  }
}

// Workers fit on threads of their own, each with its own factory, and make
// the copies the fitter's own thread makes, byte for byte.
TEST_F(WicFitterTest, WorkersMakeTheSameCopiesAtOnce) {
  EXPECT_GE(fitter_.workers(), 1u);
  const std::vector<std::pair<std::string, Format>> pictures{{"upright.jpg", Format::jpeg},
                                                             {"alpha.png", Format::png},
                                                             {"quarters.gif", Format::gif},
                                                             {"quarters.tif", Format::tiff}};
  std::vector<std::future<std::optional<Copy>>> running;
  for (const auto& [name, format] : pictures) {
    running.push_back(std::async(std::launch::async, [this, name = name, format = format] {
      return fitter_.fit(fixture(name), format, kBox, true);
    }));
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const auto alone = fitter_.fit(fixture(pictures[i].first), pictures[i].second, kBox, true);
    const auto at_once = running[i].get();
    ASSERT_TRUE(alone && at_once) << pictures[i].first;
    EXPECT_TRUE(alone->bytes == at_once->bytes) << pictures[i].first;
  }
}

TEST_F(WicFitterTest, CopiesAreAsGoodAsImageMagicksLanczos) {
  struct Measured {
    const char* name;
    Format format;
    const char* reference;
    double at_least;  // dB
  };
  // The PNG copy is lossless, so it measures the resampling alone. The JPEG
  // copy's figure is bounded by its encoding at quality 90: Wine's encoder
  // halves the chroma whatever it is asked, and ImageMagick's own 4:2:0
  // quality-90 JPEG of its reference scores 36.7 dB against it.
  constexpr Measured kMeasured[] = {{"alpha.png", Format::png, "alpha_lanczos.png", 45.0},
                                    {"plasma.jpg", Format::jpeg, "plasma_lanczos.png", 36.0}};
  for (const Measured& m : kMeasured) {
    const auto copy = fit(m.name, m.format);
    ASSERT_TRUE(copy) << m.name;
    const double db = psnr(decoded(*copy), decoded(fixture(m.reference)));
    std::printf("%s: %.2f dB against ImageMagick's Lanczos\n", m.name, db);
    EXPECT_GE(db, m.at_least) << m.name;
  }
}

// Wine's colour transform (8.0) ignores the colour contexts it is given and
// copies the values (24 dB against the conversion, measured): there the copy
// keeps them, and this row waits for a real Windows.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST_F(WicFitterTest, AnAdobeRgbPhotoComesOutInSrgb) {
  if (under_wine()) GTEST_SKIP() << "Wine's colour transform leaves the values as they are";
  const auto copy = fit("adobe_rgb.jpg", Format::jpeg);
  ASSERT_TRUE(copy);
  // An RMSE of at most 0.03 of the full scale.
  const double db = psnr(decoded(*copy), decoded(fixture("adobe_rgb_in_srgb.png")));
  std::printf("adobe_rgb.jpg: %.2f dB against ImageMagick's conversion into sRGB\n", db);
  EXPECT_GE(db, 30.5);
}

// A CMYK JPEG's inks through its profile. Under Wine, whose transform turns
// inks into colours without it, the copy is still made at its size.
TEST_F(WicFitterTest, ACmykJpegComesOutInSrgb) {
  const auto copy = fit("cmyk.jpg", Format::jpeg);
  ASSERT_TRUE(copy);
  EXPECT_EQ(header_size(*copy), (Size{1600, 1200}));
  if (under_wine()) GTEST_SKIP() << "Wine's colour transform leaves the profile out";
  const double db = psnr(decoded(*copy), decoded(fixture("cmyk_in_srgb.png")));
  std::printf("cmyk.jpg: %.2f dB against ImageMagick's conversion into sRGB\n", db);
  EXPECT_GE(db, 30.5);
}

TEST_F(WicFitterTest, APictureWithinTheBoxKeepsItsSize) {
  const auto copy = fit("picture.bmp", Format::bmp, {4000, 4000});
  ASSERT_TRUE(copy);
  EXPECT_EQ(header_size(*copy), (Size{2000, 1600}));
}

TEST_F(WicFitterTest, DamagedOrTooLargePicturesGiveNothing) {
  // The program's own reading takes the huge picture's size, so it is a
  // picture the fitter would otherwise decode whole.
  ASSERT_EQ(header_size(fixture("huge.bmp")), (Size{17000, 16000}));
  EXPECT_FALSE(fit("huge.bmp", Format::bmp));
  EXPECT_FALSE(fit("cut.jpg", Format::jpeg));
  // A frame header that claims 60000 x 60000 over the scans of 4032 x 3024,
  // which WIC would decode and grey out.
  const Bytes lying = testing::with_claimed_size(fixture("plasma.jpg"), 60000, 60000);
  ASSERT_NE(lying, fixture("plasma.jpg"));
  EXPECT_FALSE(fitter_.fit(lying, Format::jpeg, kBox, true));
  Bytes png = fixture("alpha.png");
  png.resize(png.size() / 2);
  EXPECT_FALSE(fitter_.fit(png, Format::png, kBox, true));
  const Bytes text{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  EXPECT_FALSE(fitter_.fit(text, Format::jpeg, kBox, true));
  EXPECT_FALSE(fitter_.fit({}, Format::png, kBox, true));
}

// A JPEG cut in its scan with its end marker kept, and one whose frame claims
// 16000 x 12000 over scans long enough for the frame: every marker is whole,
// and only the decoder can tell that the data ran out. Wine's decoder (8.0)
// greys the rest without a word to its caller, so these wait for a real
// Windows.
TEST_F(WicFitterTest, AJpegWhoseDataRunsOutGivesNothing) {
  if (under_wine()) GTEST_SKIP() << "Wine's JPEG decoder tells no one that the data ran out";
  const Bytes photo = fixture("plasma.jpg");
  Bytes cut_scan(photo.begin(), photo.begin() + static_cast<std::ptrdiff_t>(photo.size() / 2));
  cut_scan.insert(cut_scan.end(), {0xFF, 0xD9});
  EXPECT_FALSE(fitter_.fit(cut_scan, Format::jpeg, kBox, true));
  const Bytes lying = testing::with_claimed_size(photo, 16000, 12000);
  ASSERT_NE(lying, photo);
  EXPECT_FALSE(fitter_.fit(lying, Format::jpeg, kBox, true));
}

}  // namespace
}  // namespace fitting::win32
