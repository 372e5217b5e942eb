#include "fitting/qt/colour_to_srgb.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fitting/qt/lcms_handles.hpp"

namespace fitting::qt {
namespace {

using lcms::Context;
using lcms::Curve;
using lcms::Profile;
using lcms::Transform;

// sRGB's tone curve as Little CMS's parametric type 4: Y = ((aX + b)^g) for
// X >= d, else cX.
constexpr cmsFloat64Number kSrgbCurve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};

constexpr cmsCIExyY kD65{0.3127, 0.3290, 1.0};

Profile rgb_profile(cmsContext context, const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries,
                    cmsToneCurve* curve) {
  cmsToneCurve* curves[3] = {curve, curve, curve};
  return Profile(cmsCreateRGBProfileTHR(context, &white, &primaries, curves));
}

// A profile from H.273's code points, for the primaries and transfer curves
// phones and cameras use; nothing for the others (PQ and HLG are HDR, which a
// copy of 8 bits cannot keep without tone mapping).
Profile coded_profile(cmsContext context, const CodedColour& coded) {
  cmsCIExyYTRIPLE primaries;
  switch (coded.primaries) {
    case 1:  // BT.709, sRGB's
      primaries = {{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}};
      break;
    case 12:  // Display P3 (SMPTE EG 432-1)
      primaries = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
      break;
    case 9:  // BT.2020
      primaries = {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}};
      break;
    default:
      return nullptr;
  }
  Curve curve;
  switch (coded.transfer) {
    case 13:  // sRGB's
      curve.reset(cmsBuildParametricToneCurve(context, 4, kSrgbCurve));
      break;
    case 1:  // BT.709's, as BT.2020's 10- and 12-bit ones are
    case 6:
    case 14:
    case 15: {
      // Y = ((X + 0.099) / 1.099)^(1/0.45) for X >= 0.081, else X / 4.5.
      const cmsFloat64Number bt709[] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
      curve.reset(cmsBuildParametricToneCurve(context, 4, bt709));
      break;
    }
    default:
      return nullptr;
  }
  if (!curve) return nullptr;
  if (coded.primaries == 1 && coded.transfer == 13) return nullptr;  // sRGB itself
  return rgb_profile(context, kD65, primaries, curve.get());
}

// A PNG's own chromaticities and gamma; sRGB's primaries where only the
// gamma is given, a gamma of sRGB's curve where only the chromaticities are.
Profile png_profile(cmsContext context, const ColourDescription& description) {
  cmsCIExyY white = kD65;
  cmsCIExyYTRIPLE primaries{{0.640, 0.330, 1}, {0.300, 0.600, 1}, {0.150, 0.060, 1}};
  if (const auto& c = description.chromaticities) {
    white = {c->white[0], c->white[1], 1};
    primaries = {
        {c->red[0], c->red[1], 1}, {c->green[0], c->green[1], 1}, {c->blue[0], c->blue[1], 1}};
    if (white.y <= 0 || primaries.Red.y <= 0 || primaries.Green.y <= 0 || primaries.Blue.y <= 0)
      return nullptr;
  }
  Curve curve;
  if (description.encoding_gamma) {
    const double gamma = 1 / *description.encoding_gamma;
    if (!std::isfinite(gamma) || gamma < 0.1 || gamma > 10) return nullptr;
    curve.reset(cmsBuildGamma(context, gamma));
  } else {
    curve.reset(cmsBuildParametricToneCurve(context, 4, kSrgbCurve));
  }
  if (!curve) return nullptr;
  return rgb_profile(context, white, primaries, curve.get());
}

Profile input_profile(cmsContext context, const ColourDescription& description) {
  if (!description.icc.empty()) {
    return Profile(cmsOpenProfileFromMemTHR(context, description.icc.data(),
                                            static_cast<cmsUInt32Number>(description.icc.size())));
  }
  if (description.srgb) return nullptr;
  if (description.chromaticities || description.encoding_gamma) {
    return png_profile(context, description);
  }
  if (description.coded) return coded_profile(context, *description.coded);
  return nullptr;
}

bool all_grey(const Pixels& pixels) {
  for (std::size_t at = 0; at + 3 < pixels.bgra.size(); at += 4) {
    if (pixels.bgra[at] != pixels.bgra[at + 1] || pixels.bgra[at] != pixels.bgra[at + 2])
      return false;
  }
  return true;
}

}  // namespace

Turned in_srgb(Pixels& pixels, const ColourDescription& description) {
  if (pixels.bgra.empty()) return Turned::not_at_all;
  const Context context(cmsCreateContext(nullptr, nullptr));
  if (!context) return Turned::not_at_all;
  cmsContext ctx = context.get();
  const Profile in = input_profile(ctx, description);
  if (!in) return Turned::not_at_all;
  const cmsColorSpaceSignature space = cmsGetColorSpace(in.get());
  if (space != cmsSigRgbData && space != cmsSigGrayData) return Turned::not_at_all;
  // A picture with a grey profile is grey, whatever a scale made of its
  // pixels' channels.
  const bool grey = space == cmsSigGrayData;
  if (grey && !all_grey(pixels)) return Turned::not_at_all;

  Profile out;
  if (grey) {
    const Curve curve(cmsBuildParametricToneCurve(ctx, 4, kSrgbCurve));
    if (!curve) return Turned::not_at_all;
    out.reset(cmsCreateGrayProfileTHR(ctx, &kD65, curve.get()));
  } else {
    out.reset(cmsCreate_sRGBProfileTHR(ctx));
  }
  if (!out) return Turned::not_at_all;
  const cmsUInt32Number layout = grey ? TYPE_GRAY_8 : TYPE_BGRA_8;
  const Transform transform(
      cmsCreateTransformTHR(ctx, in.get(), layout, out.get(), layout, INTENT_PERCEPTUAL,
                            cmsFLAGS_BLACKPOINTCOMPENSATION | (grey ? 0 : cmsFLAGS_COPY_ALPHA)));
  if (!transform) return Turned::not_at_all;
  const std::size_t row_bytes = std::size_t{pixels.width} * 4;
  std::vector<std::uint8_t> row(grey ? pixels.width : row_bytes);
  std::vector<std::uint8_t> turned(grey ? pixels.width : 0);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    std::uint8_t* line = &pixels.bgra[y * row_bytes];
    if (!grey) {
      std::copy_n(line, row_bytes, row.begin());
      cmsDoTransform(transform.get(), row.data(), line, pixels.width);
      continue;
    }
    for (std::uint32_t x = 0; x < pixels.width; ++x) row[x] = line[4 * x];
    cmsDoTransform(transform.get(), row.data(), turned.data(), pixels.width);
    for (std::uint32_t x = 0; x < pixels.width; ++x)
      line[4 * x] = line[4 * x + 1] = line[4 * x + 2] = turned[x];
  }
  return grey ? Turned::into_grey : Turned::into_srgb;
}

}  // namespace fitting::qt
