#include "fitting/qt/colour_to_srgb.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "fitting/hdr_to_sdr.hpp"
#include "fitting/qt/lcms_handles.hpp"
#include "fitting/qt/matrix_shaper.hpp"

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
// phones and cameras use; nothing for the others (PQ and HLG, HDR's, are
// tone-mapped by the fitting's own code instead).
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

// What makes one description's conversion another's: the profile's bytes,
// or what a PNG or a HEIF says instead of one.
std::vector<std::uint8_t> key_of(const ColourDescription& description) {
  std::vector<std::uint8_t> key;
  const auto add = [&key](const void* value, std::size_t size) {
    const std::size_t at = key.size();
    key.resize(at + size);
    std::memcpy(key.data() + at, value, size);
  };
  const auto mark = [&add](char what) { add(&what, 1); };
  if (!description.icc.empty()) {
    mark('i');
    add(description.icc.data(), description.icc.size());
    return key;
  }
  mark(description.srgb ? 's' : 'n');
  if (const auto& c = description.chromaticities) {
    mark('c');
    for (const auto& xy : {c->white, c->red, c->green, c->blue}) add(xy.data(), sizeof xy);
  }
  if (const auto& gamma = description.encoding_gamma) {
    mark('g');
    add(&*gamma, sizeof *gamma);
  }
  if (const auto& coded = description.coded) {
    mark('h');
    add(&coded->primaries, sizeof coded->primaries);
    add(&coded->transfer, sizeof coded->transfer);
  }
  return key;
}

// A description's conversion, made once for each a worker meets: making
// one takes longer than converting a photo's pixels through it would.
struct Conversion {
  enum class Kind { none, rgb, grey } kind = Kind::none;
  // The context first, so that it goes last.
  Context context;
  Transform transform;
  std::optional<MatrixShaperToSrgb> matrix_shaper;
};

Conversion made_for(const ColourDescription& description) {
  Conversion made;
  made.context.reset(cmsCreateContext(nullptr, nullptr));
  if (!made.context) return made;
  cmsContext ctx = made.context.get();
  const Profile in = input_profile(ctx, description);
  if (!in) return made;
  const cmsColorSpaceSignature space = cmsGetColorSpace(in.get());
  if (space != cmsSigRgbData && space != cmsSigGrayData) return made;
  const bool grey = space == cmsSigGrayData;
  Profile out;
  if (grey) {
    const Curve curve(cmsBuildParametricToneCurve(ctx, 4, kSrgbCurve));
    if (!curve) return made;
    out.reset(cmsCreateGrayProfileTHR(ctx, &kD65, curve.get()));
  } else {
    out.reset(cmsCreate_sRGBProfileTHR(ctx));
  }
  if (!out) return made;
  if (!grey) made.matrix_shaper = MatrixShaperToSrgb::of(in.get(), out.get());
  if (!made.matrix_shaper) {
    // In place: the fourth byte (alpha) is left as it is.
    const cmsUInt32Number layout = grey ? TYPE_GRAY_8 : TYPE_BGRA_8;
    made.transform.reset(cmsCreateTransformTHR(ctx, in.get(), layout, out.get(), layout,
                                               INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION));
    if (!made.transform) return made;
  }
  made.kind = grey ? Conversion::Kind::grey : Conversion::Kind::rgb;
  return made;
}

// The last few conversions the calling thread made, the latest first; a
// conversion of a profile larger than this is made each time instead, so
// that what a worker keeps stays small (cameras' and phones' profiles are a
// few kilobytes).
constexpr std::size_t kConversionsKept = 4;
constexpr std::size_t kLargestKeptProfile = 1 << 20;

const Conversion& conversion_for(const ColourDescription& description) {
  struct Kept {
    std::vector<std::uint8_t> key;
    Conversion conversion;
  };
  thread_local std::vector<Kept> kept;
  // (Destroyed before it is made again: a conversion's transform goes before
  // its context.)
  thread_local std::optional<Conversion> unkept;
  unkept.reset();
  if (description.icc.size() > kLargestKeptProfile) return unkept.emplace(made_for(description));
  std::vector<std::uint8_t> key = key_of(description);
  const auto found =
      std::find_if(kept.begin(), kept.end(), [&key](const Kept& k) { return k.key == key; });
  if (found != kept.end()) {
    std::rotate(kept.begin(), found, found + 1);
  } else {
    if (kept.size() == kConversionsKept) kept.pop_back();
    kept.insert(kept.begin(), Kept{std::move(key), made_for(description)});
  }
  return kept.front().conversion;
}

}  // namespace

std::optional<HdrColour> hdr_colour_of(const ColourDescription& description) {
  if (description.coded) {
    if (auto hdr = hdr_colour(description.coded->primaries, description.coded->transfer))
      return hdr;
  }
  return hdr_colour_of_profile(description.icc);
}

Turned in_srgb(Pixels& pixels, const ColourDescription& description) {
  if (pixels.bgra.empty()) return Turned::not_at_all;
  if (const auto hdr = hdr_colour_of(description)) {
    hdr_to_sdr(pixels, *hdr);
    return Turned::into_srgb;
  }
  const Conversion& conversion = conversion_for(description);
  switch (conversion.kind) {
    case Conversion::Kind::none:
      return Turned::not_at_all;
    case Conversion::Kind::rgb: {
      const std::size_t count = std::size_t{pixels.width} * pixels.height;
      if (conversion.matrix_shaper) {
        conversion.matrix_shaper->convert(pixels.bgra.data(), count);
      } else {
        const std::size_t row_bytes = std::size_t{pixels.width} * 4;
        for (std::uint32_t y = 0; y < pixels.height; ++y) {
          std::uint8_t* line = &pixels.bgra[y * row_bytes];
          cmsDoTransform(conversion.transform.get(), line, line, pixels.width);
        }
      }
      return Turned::into_srgb;
    }
    case Conversion::Kind::grey:
      break;
  }
  // A picture with a grey profile is grey, whatever a scale made of its
  // pixels' channels.
  if (!all_grey(pixels)) return Turned::not_at_all;
  std::vector<std::uint8_t> row(pixels.width);
  std::vector<std::uint8_t> turned(pixels.width);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    std::uint8_t* line = &pixels.bgra[y * std::size_t{pixels.width} * 4];
    for (std::uint32_t x = 0; x < pixels.width; ++x) row[x] = line[4 * x];
    cmsDoTransform(conversion.transform.get(), row.data(), turned.data(), pixels.width);
    for (std::uint32_t x = 0; x < pixels.width; ++x)
      line[4 * x] = line[4 * x + 1] = line[4 * x + 2] = turned[x];
  }
  return Turned::into_grey;
}

}  // namespace fitting::qt
