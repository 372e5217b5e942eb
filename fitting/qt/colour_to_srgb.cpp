#include "fitting/qt/colour_to_srgb.hpp"

#include <QColorSpace>
#include <cmath>
#include <vector>

#include "fitting/qt/lcms_handles.hpp"

namespace fitting::qt {
namespace {

using lcms::Context;
using lcms::Curve;
using lcms::kArgb32;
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

bool is_grey(QImage::Format format) {
  return format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16;
}

}  // namespace

QImage in_srgb(QImage image, const ColourDescription& description) {
  image.setColorSpace(QColorSpace());
  if (image.isNull()) return image;
  const Context context(cmsCreateContext(nullptr, nullptr));
  if (!context) return image;
  cmsContext ctx = context.get();
  const Profile in = input_profile(ctx, description);
  if (!in) return image;
  const cmsColorSpaceSignature space = cmsGetColorSpace(in.get());
  if (space != cmsSigRgbData && space != cmsSigGrayData) return image;
  // A picture with a grey profile is grey, whatever the scale made of its
  // pixels (Qt's smooth scale gives RGB).
  if (space == cmsSigGrayData && !is_grey(image.format()) && !image.allGray()) return image;

  Profile out;
  cmsUInt32Number pixel_format = 0;
  if (space == cmsSigGrayData) {
    const Curve curve(cmsBuildParametricToneCurve(ctx, 4, kSrgbCurve));
    if (!curve) return image;
    out.reset(cmsCreateGrayProfileTHR(ctx, &kD65, curve.get()));
    image.convertTo(QImage::Format_Grayscale8);
    pixel_format = TYPE_GRAY_8;
  } else {
    out.reset(cmsCreate_sRGBProfileTHR(ctx));
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    pixel_format = kArgb32;
  }
  if (!out || image.isNull()) return image;
  const Transform transform(
      cmsCreateTransformTHR(ctx, in.get(), pixel_format, out.get(), pixel_format, INTENT_PERCEPTUAL,
                            cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_COPY_ALPHA));
  if (!transform) return image;
  const auto width = static_cast<cmsUInt32Number>(image.width());
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.bytesPerLine()));
  for (int y = 0; y < image.height(); ++y) {
    std::uint8_t* line = image.scanLine(y);
    std::copy(line, line + row.size(), row.begin());
    cmsDoTransform(transform.get(), row.data(), line, width);
  }
  return image;
}

}  // namespace fitting::qt
