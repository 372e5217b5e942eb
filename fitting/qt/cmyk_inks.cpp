#include "fitting/qt/cmyk_inks.hpp"

#include <fstream>
#include <iterator>
#include <vector>

namespace fitting::qt {
namespace {

// The press profile for CMYK pictures that carry none.
constexpr const char* kPressProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

const std::vector<std::uint8_t>& press_profile() {
  // Read once, on first use, and kept for the life of the process; a file that cannot be opened
  // gives an empty vector.
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream in(kPressProfile, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
  }();
  return bytes;
}

}  // namespace

// True means only that there are profile bytes; whether they open and describe CMYK is found out
// in the constructor.
bool cmyk_profile_for(const ColourDescription& colour) {
  return !colour.icc.empty() || !press_profile().empty();
}

InksToSrgb::InksToSrgb(const ColourDescription& colour, cmsUInt32Number layout)
    : context_(cmsCreateContext(nullptr, nullptr)) {
  if (!context_) return;
  const std::vector<std::uint8_t>& icc = colour.icc.empty() ? press_profile() : colour.icc;
  const lcms::Profile in(cmsOpenProfileFromMemTHR(context_.get(), icc.data(),
                                                  static_cast<cmsUInt32Number>(icc.size())));
  if (!in || cmsGetColorSpace(in.get()) != cmsSigCmykData) return;
  const lcms::Profile out(cmsCreate_sRGBProfileTHR(context_.get()));
  if (!out) return;
  // The table Little CMS makes for 8-bit inks by default is too coarse for a
  // press profile's dark tones: the copies came out some 4 steps in 255
  // darker than the profile says (33 dB from ImageMagick's conversion); its
  // finer table costs a few tens of milliseconds a picture and gives 36 dB.
  transform_.reset(cmsCreateTransformTHR(
      context_.get(), in.get(), layout, out.get(), lcms::kArgb32, INTENT_PERCEPTUAL,
      cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_HIGHRESPRECALC));
}

void InksToSrgb::convert(const void* inks, std::uint8_t* line, std::uint32_t count) const {
  cmsDoTransform(transform_.get(), inks, line, count);
  // The transform leaves the fourth byte alone; RGB32 wants it opaque.
  for (std::uint32_t x = 0; x < count; ++x)
    line[4 * x + (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0)] = 0xFF;
}

}  // namespace fitting::qt
