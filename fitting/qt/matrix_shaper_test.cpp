#include "fitting/qt/matrix_shaper.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fitting/qt/lcms_handles.hpp"

namespace fitting::qt {
namespace {

using lcms::Curve;
using lcms::Profile;
using lcms::Transform;

// Colours across the whole cube (every fifth value of each channel, with
// 254 and 255), every grey and each channel's ramp alone, a fourth byte
// that counts up.
std::vector<std::uint8_t> colours() {
  std::vector<int> values;
  for (int v = 0; v < 255; v += 5) values.push_back(v);
  values.push_back(254);
  values.push_back(255);
  std::vector<std::uint8_t> bgra;
  const auto add = [&bgra](int b, int g, int r) {
    bgra.insert(bgra.end(),
                {static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                 static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(bgra.size() / 4)});
  };
  for (const int b : values)
    for (const int g : values)
      for (const int r : values) add(b, g, r);
  for (int v = 0; v < 256; ++v) {
    add(v, v, v);
    add(v, 0, 0);
    add(0, v, 0);
    add(0, 0, v);
  }
  return bgra;
}

Profile made(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve) {
  const cmsCIExyY d65{0.3127, 0.3290, 1.0};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  return Profile(cmsCreateRGBProfile(&d65, &primaries, curves));
}

// Every matrix-shaper profile there is to hand (colord's, Ghostscript's and
// those the program makes of a PNG's or a HEIF's description) converts as
// Little CMS converts it, to within 1 in 8 bits in each channel, its fourth
// byte kept.
TEST(MatrixShaperTest, ConvertsAsLittleCmsToWithinOneStep) {
  std::vector<std::pair<std::string, Profile>> profiles;
  for (const char* folder : {"/usr/share/color/icc/colord", "/usr/share/color/icc/ghostscript"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      Profile p(cmsOpenProfileFromFile(entry.path().c_str(), "r"));
      if (p && cmsGetColorSpace(p.get()) == cmsSigRgbData && cmsIsMatrixShaper(p.get()))
        profiles.emplace_back(entry.path().filename().string(), std::move(p));
    }
  }
  ASSERT_GE(profiles.size(), 10u) << "colord-data's and libgs-common's profiles are missing";
  const cmsFloat64Number srgb_curve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  const Curve srgb(cmsBuildParametricToneCurve(nullptr, 4, srgb_curve));
  const Curve gamma(cmsBuildGamma(nullptr, 2.2));
  const cmsFloat64Number bt709_curve[] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
  const Curve bt709(cmsBuildParametricToneCurve(nullptr, 4, bt709_curve));
  profiles.emplace_back(
      "Display P3", made({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, srgb.get()));
  profiles.emplace_back(
      "sRGB's primaries, gamma 2.2",
      made({{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}}, gamma.get()));
  profiles.emplace_back(
      "BT.2020", made({{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}}, bt709.get()));

  const Profile out(cmsCreate_sRGBProfile());
  const std::vector<std::uint8_t> given = colours();
  const std::size_t count = given.size() / 4;
  for (const auto& [name, in] : profiles) {
    SCOPED_TRACE(name);
    const auto fast = MatrixShaperToSrgb::of(in.get(), out.get());
    ASSERT_TRUE(fast.has_value());
    const Transform reference(cmsCreateTransform(in.get(), TYPE_BGRA_8, out.get(), TYPE_BGRA_8,
                                                 INTENT_PERCEPTUAL,
                                                 cmsFLAGS_BLACKPOINTCOMPENSATION));
    ASSERT_TRUE(reference);
    std::vector<std::uint8_t> expected = given;
    cmsDoTransform(reference.get(), expected.data(), expected.data(),
                   static_cast<cmsUInt32Number>(count));
    std::vector<std::uint8_t> ours = given;
    fast->convert(ours.data(), count);
    // Pixel by pixel (the plain loop) makes the same bytes as the whole run
    // (eight at a time where the processor can).
    std::vector<std::uint8_t> one_by_one = given;
    for (std::size_t p = 0; p < count; ++p) fast->convert(one_by_one.data() + 4 * p, 1);
    ASSERT_TRUE(ours == one_by_one);
    int worst = 0;
    std::size_t worst_at = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      if (i % 4 == 3) {
        ASSERT_EQ(ours[i], given[i]) << "the fourth byte of pixel " << i / 4 << " changed";
        continue;
      }
      const int off = std::abs(int{ours[i]} - int{expected[i]});
      if (off > worst) {
        worst = off;
        worst_at = i / 4;
      }
    }
    EXPECT_LE(worst, 1) << "pixel (" << int{given[worst_at * 4 + 2]} << ", "
                        << int{given[worst_at * 4 + 1]} << ", " << int{given[worst_at * 4]} << ")";
  }
}

TEST(MatrixShaperTest, TakesOnlyRgbMatrixShaperProfiles) {
  const Profile out(cmsCreate_sRGBProfile());
  const Profile lab(cmsCreateLab4Profile(nullptr));
  const Curve grey_curve(cmsBuildGamma(nullptr, 2.2));
  const cmsCIExyY d65{0.3127, 0.3290, 1.0};
  const Profile grey(cmsCreateGrayProfile(&d65, grey_curve.get()));
  EXPECT_FALSE(MatrixShaperToSrgb::of(lab.get(), out.get()).has_value());
  EXPECT_FALSE(MatrixShaperToSrgb::of(grey.get(), out.get()).has_value());
  EXPECT_FALSE(MatrixShaperToSrgb::of(nullptr, out.get()).has_value());
  // A matrix-shaper that holds a table for the perceptual intent besides is
  // turned through the table (by Little CMS), not through the matrix.
  const Profile with_table =
      made({{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}}, grey_curve.get());
  ASSERT_TRUE(with_table);
  cmsPipeline* table = cmsPipelineAlloc(nullptr, 3, 3);
  ASSERT_NE(table, nullptr);
  cmsToneCurve* identity[3] = {grey_curve.get(), grey_curve.get(), grey_curve.get()};
  cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, identity));
  ASSERT_TRUE(cmsWriteTag(with_table.get(), cmsSigAToB0Tag, table));
  cmsPipelineFree(table);
  EXPECT_TRUE(cmsIsMatrixShaper(with_table.get()));
  EXPECT_FALSE(MatrixShaperToSrgb::of(with_table.get(), out.get()).has_value());
  // Primaries on one line make no conversion.
  const Curve curve(cmsBuildGamma(nullptr, 2.2));
  const Profile flat = made({{0.3, 0.3, 1}, {0.4, 0.4, 1}, {0.5, 0.5, 1}}, curve.get());
  if (flat) {
    EXPECT_FALSE(MatrixShaperToSrgb::of(flat.get(), out.get()).has_value());
  }
}

}  // namespace
}  // namespace fitting::qt
