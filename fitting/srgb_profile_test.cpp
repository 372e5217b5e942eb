// The program's own sRGB profile read by Little CMS, the engine Wine's colour
// management is made of, against Little CMS's own sRGB profile: the same
// colours come out of both, from an RGB and a CMYK profile (Ghostscript's
// Adobe RGB and press profiles), perceptually, with the black point
// compensated as a version-4 profile has it without being asked.
#include "fitting/srgb_profile.hpp"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fitting/icc_header.hpp"

namespace fitting {
namespace {

struct CloseProfile {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, CloseProfile>;
struct DeleteTransform {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, DeleteTransform>;

Profile own() {
  const auto bytes = srgb_profile();
  return Profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

TEST(SrgbProfileTest, IsAWholeVersion4RgbProfile) {
  const auto header = icc_header(srgb_profile());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->space, IccSpace::rgb);
  EXPECT_EQ(header->size, srgb_profile().size());
  const Profile profile = own();
  ASSERT_TRUE(profile);
  EXPECT_GE(cmsGetEncodedICCversion(profile.get()), 0x04000000u);
  EXPECT_TRUE(cmsIsMatrixShaper(profile.get()));
}

TEST(SrgbProfileTest, TurnsColoursAsLittleCmsOwnSrgbDoes) {
  struct Case {
    const char* from;
    cmsUInt32Number layout;
    int channels;
  };
  const Case kCases[] = {{"/usr/share/color/icc/ghostscript/a98.icc", TYPE_RGB_8, 3},
                         {"/usr/share/color/icc/ghostscript/ps_cmyk.icc", TYPE_CMYK_8, 4}};
  for (const Case& c : kCases) {
    const Profile from(cmsOpenProfileFromFile(c.from, "r"));
    ASSERT_TRUE(from) << c.from;
    const Profile mine = own();
    const Profile theirs(cmsCreate_sRGBProfile());
    // Into the program's without being asked to compensate the black point,
    // as the system's engine is asked; into Little CMS's asked to.
    const Transform into_mine(
        cmsCreateTransform(from.get(), c.layout, mine.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0));
    const Transform into_theirs(cmsCreateTransform(from.get(), c.layout, theirs.get(), TYPE_RGB_8,
                                                   INTENT_PERCEPTUAL,
                                                   cmsFLAGS_BLACKPOINTCOMPENSATION));
    ASSERT_TRUE(into_mine && into_theirs) << c.from;
    // Every channel at 0, 51, ..., 255 with every other.
    std::vector<std::uint8_t> values;
    const int steps = c.channels == 3 ? 6 * 6 * 6 : 6 * 6 * 6 * 6;
    for (int i = 0; i < steps; ++i) {
      for (int channel = 0, rest = i; channel < c.channels; ++channel, rest /= 6) {
        values.push_back(static_cast<std::uint8_t>(rest % 6 * 51));
      }
    }
    std::vector<std::uint8_t> a(steps * 3), b(steps * 3);
    cmsDoTransform(into_mine.get(), values.data(), a.data(), steps);
    cmsDoTransform(into_theirs.get(), values.data(), b.data(), steps);
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
    EXPECT_LE(most, 1) << c.from;
  }
}

}  // namespace
}  // namespace fitting
