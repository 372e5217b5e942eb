// The WIC fitter on the pictures every fitter's tests fit
// (testing/fit_cases.hpp), its copies decoded with WIC, and on what only
// Windows does for itself: its colour engine and its JPEG decoder's word that
// the data ran out.
#include "fitting/win32/wic_fitter.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fitting/pixels.hpp"
#include "fitting/testing/claimed_size.hpp"
#include "fitting/testing/copy_forms.hpp"
#include "fitting/testing/fit_cases.hpp"
#include "fitting/win32/system_colour.hpp"

namespace fitting::win32 {
namespace {

using Microsoft::WRL::ComPtr;
using namespace fit_cases;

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

// Where the test's environment says the pictures are.
std::filesystem::path pictures() {
  const char* dir = std::getenv("VANTREL_FIT_CASES_DIR");
  return dir == nullptr ? std::filesystem::path() : std::filesystem::path(dir);
}

INSTANTIATE_TEST_SUITE_P(Wic, FitCases,
                         ::testing::Values(Backend{
                             "WIC", [] { return std::make_unique<WicFitter>(); }, decoded,
                             pictures(), VANTREL_FIT_COPIES_DIR, VANTREL_LINUX_COPIES_DIR}),
                         fit_cases::backend_name);

class WicFitterTest : public ::testing::Test {
 protected:
  static Bytes fixture(const std::string& name) { return read_picture(pictures() / name); }
  std::optional<Bytes> fit(const std::string& name, Format format, Size box = kBox) {
    const Bytes picture = fixture(name);
    auto copy = fitter_.fit(picture, format, box, testing::kPngShown);
    if (!copy) return std::nullopt;
    return std::move(copy->bytes);
  }
  WicFitter fitter_;
};

bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The system's colour engine on its own, through the real profiles: an Adobe
// RGB colour as ImageMagick turns it into sRGB (BGR 203, 151, 66, measured
// with Little CMS), with its alpha kept, and a CMYK ink through the press
// profile (BGR 240, 213, 255).
TEST_F(WicFitterTest, TheColourEngineTurnsColoursIntoSrgb) {
  Pixels pixels{2, 1, {200, 150, 100, 255, 200, 150, 100, 7}};
  ASSERT_TRUE(rgb_into_srgb(fixture("adobe_rgb.icc"), pixels));
  const std::uint8_t srgb[] = {203, 151, 66};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(pixels.bgra[i], srgb[i], 1) << i;
    EXPECT_NEAR(pixels.bgra[4 + i], srgb[i], 1) << i;
  }
  EXPECT_EQ(pixels.bgra[3], 255);
  EXPECT_EQ(pixels.bgra[7], 7);

  const std::vector<std::uint8_t> inks{10, 80, 30, 5};  // C, M, Y, K
  const auto inked = inks_into_srgb(fixture("press_cmyk.icc"), inks, 1, 1);
  ASSERT_TRUE(inked);
  const std::uint8_t pink[] = {240, 213, 255};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(inked->bgra[i], pink[i], 1) << i;
  EXPECT_EQ(inked->bgra[3], 255);
}

// Where the engine takes nothing of the program's sRGB profile, the colours
// go into the system's: an RGB colour as they do into the program's, and a
// dark cyan of the press profile's (C 40 %, M 20 %, Y 20 %, K 60 %) with less
// depth, its black point not compensated into a profile of version 2 (its red
// 3 into the program's profile, 14 into Wine's sRGB profile, as Little CMS
// makes them).
TEST_F(WicFitterTest, WithoutItsOwnSrgbProfileTheEngineTakesTheSystems) {
  const Bytes broken = fixture("cut.icc");
  Pixels pixels{1, 1, {200, 150, 100, 255}};
  ASSERT_TRUE(rgb_into_srgb(fixture("adobe_rgb.icc"), pixels, broken));
  const std::uint8_t srgb[] = {203, 151, 66};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixels.bgra[i], srgb[i], 1) << i;

  const std::vector<std::uint8_t> cyan{102, 51, 51, 153};
  const auto compensated = inks_into_srgb(fixture("press_cmyk.icc"), cyan, 1, 1);
  const auto greyer = inks_into_srgb(fixture("press_cmyk.icc"), cyan, 1, 1, broken);
  ASSERT_TRUE(compensated && greyer);
  std::printf("a dark cyan's red: %d into the program's sRGB profile, %d into the system's\n",
              compensated->bgra[2], greyer->bgra[2]);
  EXPECT_LE(compensated->bgra[2], 5);
  EXPECT_GE(greyer->bgra[2], 10);
}

// Profiles the engine must not be handed, or that it makes no transform of,
// leave the pixels as they were: cut short, every tag zero behind a whole
// header (the engine itself refuses it), of the other colours, none at all;
// and inks that are not as many as the size says.
TEST_F(WicFitterTest, TheColourEngineMakesNothingOfBrokenProfiles) {
  struct Broken {
    const char* profile;
    bool inks;
  };
  constexpr Broken kBroken[] = {{"cut.icc", false},        {"zeroed.icc", false},
                                {"press_cmyk.icc", false}, {"", false},
                                {"adobe_rgb.icc", true},   {"cut.icc", true}};
  const Pixels before{2, 1, {200, 150, 100, 255, 1, 2, 3, 4}};
  for (const Broken& b : kBroken) {
    const Bytes profile = *b.profile == 0 ? Bytes() : fixture(b.profile);
    if (b.inks) {
      EXPECT_FALSE(inks_into_srgb(profile, before.bgra, 2, 1)) << b.profile;
      continue;
    }
    Pixels pixels = before;
    EXPECT_FALSE(rgb_into_srgb(profile, pixels)) << b.profile;
    EXPECT_EQ(pixels.bgra, before.bgra) << b.profile;
  }
  const Bytes press = fixture("press_cmyk.icc");
  EXPECT_FALSE(inks_into_srgb(press, before.bgra, 3, 1));
  EXPECT_FALSE(inks_into_srgb(press, before.bgra, 0, 0));
  EXPECT_FALSE(inks_into_srgb(press, {}, 1, 1));
}

// A CMYK JPEG whose profile the engine makes nothing of has its inks turned
// by WIC's colour transform instead (Wine's turns them without the profile):
// the copy is made, in its colours. (The Linux program makes none of it.)
TEST_F(WicFitterTest, ACmykJpegWithABrokenProfileComesOutInItsColours) {
  const auto copy = fit("quarters_cmyk_cut.jpg", Format::jpeg);
  ASSERT_TRUE(copy);
  EXPECT_EQ(header_size(*copy), (Size{1600, 1200}));
  expect_own_channels(decoded(*copy), "quarters_cmyk_cut.jpg");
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
  EXPECT_FALSE(fitter_.fit(cut_scan, Format::jpeg, kBox, testing::kPngShown));
  const Bytes lying = testing::with_claimed_size(photo, 16000, 12000);
  ASSERT_NE(lying, photo);
  EXPECT_FALSE(fitter_.fit(lying, Format::jpeg, kBox, testing::kPngShown));
}

}  // namespace
}  // namespace fitting::win32
