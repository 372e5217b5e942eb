// The formulas are ITU-R BT.2100's (PQ's EOTF as SMPTE ST 2084 defines it;
// HLG's inverse OETF and OOTF as ARIB STD-B67 and BT.2100 define them),
// BT.2408's reference white, and BT.2390's EETF (its section 5.4.1).
#include "fitting/hdr_to_sdr.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace fitting {
namespace {

using Bytes = std::span<const std::uint8_t>;

// BT.2408: the light of diffuse white in HDR pictures, which sRGB's white
// shows.
constexpr double kReferenceWhite = 203;  // cd/m²
// HLG is shown as on the nominal display of BT.2100: a peak of 1,000 cd/m²,
// a system gamma of 1.2 and no black lift.
constexpr double kHlgPeak = 1000;
constexpr double kHlgGamma = 1.2;

// SMPTE ST 2084's constants.
constexpr double kM1 = 2610.0 / 16384, kM2 = 2523.0 / 4096 * 128;
constexpr double kC1 = 3424.0 / 4096, kC2 = 2413.0 / 4096 * 32, kC3 = 2392.0 / 4096 * 32;

// A PQ value (0 to 1) as light, in cd/m², and back.
double pq_light(double value) {
  const double p = std::pow(std::clamp(value, 0.0, 1.0), 1 / kM2);
  return 10000 * std::pow(std::max(p - kC1, 0.0) / (kC2 - kC3 * p), 1 / kM1);
}
double pq_value(double light) {
  const double y = std::pow(std::clamp(light / 10000, 0.0, 1.0), kM1);
  return std::pow((kC1 + kC2 * y) / (1 + kC3 * y), kM2);
}

// An HLG value (0 to 1) as the scene's linear light (0 to 1).
double hlg_scene(double value) {
  constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
  const double v = std::clamp(value, 0.0, 1.0);
  return v <= 0.5 ? v * v / 3 : (std::exp((v - c) / a) + b) / 12;
}

// sRGB's curve (IEC 61966-2-1) from linear light.
double srgb_value(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

using Matrix = std::array<double, 9>;

Matrix times(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[3 * i + j] += a[3 * i + k] * b[3 * k + j];
  return m;
}

Matrix inverse(const Matrix& m) {
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  return {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
          (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
          (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
          (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
          (m[0] * m[4] - m[1] * m[3]) / det};
}

// Linear RGB of the primaries (x, y of red, green and blue) to CIE XYZ, with
// D65's white (SMPTE RP 177).
Matrix to_xyz(const std::array<double, 6>& xy) {
  Matrix p{};
  for (int c = 0; c < 3; ++c) {
    const double x = xy[2 * c], y = xy[2 * c + 1];
    p[c] = x / y;
    p[3 + c] = 1;
    p[6 + c] = (1 - x - y) / y;
  }
  constexpr double wx = 0.3127, wy = 0.3290;
  const Matrix pi = inverse(p);
  const double white[3] = {wx / wy, 1, (1 - wx - wy) / wy};
  for (int c = 0; c < 3; ++c) {
    const double s = pi[3 * c] * white[0] + pi[3 * c + 1] * white[1] + pi[3 * c + 2] * white[2];
    for (int r = 0; r < 3; ++r) p[3 * r + c] *= s;
  }
  return p;
}

constexpr std::array<double, 6> kBt709{0.640, 0.330, 0.300, 0.600, 0.150, 0.060};
constexpr std::array<double, 6> kBt2020{0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
constexpr std::array<double, 6> kDisplayP3{0.680, 0.320, 0.265, 0.690, 0.150, 0.060};

const std::array<double, 6>& primaries_of(int code) {
  switch (code) {
    case 1:
      return kBt709;
    case 12:
      return kDisplayP3;
    default:
      return kBt2020;
  }
}

constexpr std::size_t kSystemGainSteps = 1 << 14;
constexpr std::size_t kEncodedSteps = 1 << 14;
constexpr std::size_t kCurveSteps = 1 << 12;

std::uint32_t be32(Bytes b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}
std::uint32_t be16(Bytes b, std::size_t at) { return (std::uint32_t{b[at]} << 8) | b[at + 1]; }

bool kind_is(Bytes b, std::size_t at, const char (&kind)[5]) {
  return std::memcmp(b.data() + at, kind, 4) == 0;
}

// One box of ISO/IEC 14496-12: its kind at kind, its contents.
struct Box {
  std::size_t kind;
  Bytes body;
};

// The box at the start of the bytes (sizes 0, to their end, and 1, a 64-bit
// size, too); nothing where it runs past them.
std::optional<Box> box_at(Bytes b, std::size_t at) {
  if (b.size() - at < 8) return std::nullopt;
  std::uint64_t size = be32(b, at);
  std::size_t header = 8;
  if (size == 1) {
    if (b.size() - at < 16) return std::nullopt;
    size = (std::uint64_t{be32(b, at + 8)} << 32) | be32(b, at + 12);
    header = 16;
  } else if (size == 0) {
    size = b.size() - at;
  }
  if (size < header || size > b.size() - at) return std::nullopt;
  return Box{at + 4, b.subspan(at + header, static_cast<std::size_t>(size) - header)};
}

// The first box of that kind among the boxes of the bytes.
std::optional<Bytes> child(Bytes b, const char (&kind)[5]) {
  for (std::size_t at = 0; at < b.size();) {
    const auto box = box_at(b, at);
    if (!box) return std::nullopt;
    if (kind_is(b, box->kind, kind)) return box->body;
    at = static_cast<std::size_t>(box->body.data() + box->body.size() - b.data());
  }
  return std::nullopt;
}

// The property indices (1 on) ipma associates with the item.
std::vector<std::uint32_t> properties_of(Bytes ipma, std::uint32_t item) {
  std::vector<std::uint32_t> found;
  if (ipma.size() < 8) return found;
  const int version = ipma[0];
  const bool wide = (ipma[3] & 1) != 0;
  const std::uint32_t entries = be32(ipma, 4);
  std::size_t at = 8;
  for (std::uint32_t e = 0; e < entries; ++e) {
    const std::size_t id_size = version < 1 ? 2 : 4;
    if (ipma.size() - at < id_size + 1) return {};
    const std::uint32_t id = id_size == 2 ? be16(ipma, at) : be32(ipma, at);
    const std::size_t count = ipma[at + id_size];
    at += id_size + 1;
    const std::size_t each = wide ? 2 : 1;
    if ((ipma.size() - at) / each < count) return {};
    for (std::size_t i = 0; i < count; ++i, at += each) {
      const std::uint32_t index = wide ? be16(ipma, at) & 0x7FFF : ipma[at] & 0x7Fu;
      if (id == item && index != 0) found.push_back(index);
    }
  }
  return found;
}

}  // namespace

std::optional<HdrColour> hdr_colour(int primaries, int transfer) {
  if (transfer == 16) return HdrColour{HdrTransfer::pq, primaries};
  if (transfer == 18) return HdrColour{HdrTransfer::hlg, primaries};
  return std::nullopt;
}

std::optional<HdrColour> hdr_colour_of_profile(std::span<const std::uint8_t> icc) {
  // The header, the count of tags, then each tag's signature, offset and size.
  constexpr std::size_t kHeader = 128;
  if (icc.size() < kHeader + 4) return std::nullopt;
  const std::uint32_t tags = be32(icc, kHeader);
  if (tags > (icc.size() - kHeader - 4) / 12) return std::nullopt;
  for (std::uint32_t i = 0; i < tags; ++i) {
    const std::size_t entry = kHeader + 4 + std::size_t{12} * i;
    if (!kind_is(icc, entry, "cicp")) continue;
    const std::uint32_t offset = be32(icc, entry + 4);
    const std::uint32_t size = be32(icc, entry + 8);
    // Its type, four reserved bytes, then the primaries, the transfer, the
    // matrix and the range, a byte each. Little CMS 2.14 writes a second
    // reserved word before them; no real tag's first four are all 0 (both
    // 0 for the primaries and the transfer are reserved).
    if (size < 12 || offset > icc.size() || icc.size() - offset < size ||
        !kind_is(icc, offset, "cicp"))
      return std::nullopt;
    std::size_t at = offset + 8;
    if (size >= 16 && be32(icc, at) == 0) at += 4;
    return hdr_colour(icc[at], icc[at + 1]);
  }
  return std::nullopt;
}

std::optional<HdrColour> hdr_colour_of_heif(std::span<const std::uint8_t> file) {
  const auto meta_box = child(file, "meta");
  if (!meta_box || meta_box->size() < 4) return std::nullopt;
  const Bytes meta = meta_box->subspan(4);  // a full box: its version and flags first
  const auto pitm = child(meta, "pitm");
  const auto iprp = child(meta, "iprp");
  if (!pitm || !iprp || pitm->size() < 6) return std::nullopt;
  const std::uint32_t primary = (*pitm)[0] == 0     ? be16(*pitm, 4)
                                : pitm->size() >= 8 ? be32(*pitm, 4)
                                                    : 0;
  const auto ipco = child(*iprp, "ipco");
  const auto ipma = child(*iprp, "ipma");
  if (!ipco || !ipma) return std::nullopt;
  const std::vector<std::uint32_t> wanted = properties_of(*ipma, primary);
  std::uint32_t index = 0;
  for (std::size_t at = 0; at < ipco->size();) {
    const auto box = box_at(*ipco, at);
    if (!box) return std::nullopt;
    at = static_cast<std::size_t>(box->body.data() + box->body.size() - ipco->data());
    ++index;
    if (!kind_is(*ipco, box->kind, "colr") || box->body.size() < 4 ||
        std::find(wanted.begin(), wanted.end(), index) == wanted.end())
      continue;
    const Bytes colr = box->body;
    if (kind_is(colr, 0, "nclx") && colr.size() >= 11) {
      if (auto hdr = hdr_colour(static_cast<int>(be16(colr, 4)), static_cast<int>(be16(colr, 6))))
        return hdr;
    } else if (kind_is(colr, 0, "prof") || kind_is(colr, 0, "rICC")) {
      if (auto hdr = hdr_colour_of_profile(colr.subspan(4))) return hdr;
    }
  }
  return std::nullopt;
}

std::optional<HdrColour> hdr_colour_of_png(std::span<const std::uint8_t> file) {
  // The signature, then chunks: a length, a kind, the data, a checksum.
  for (std::size_t at = 8; at <= file.size() && file.size() - at >= 12;) {
    const std::uint32_t length = be32(file, at);
    if (length > file.size() - at - 12) return std::nullopt;
    if (kind_is(file, at + 4, "IDAT")) return std::nullopt;
    if (kind_is(file, at + 4, "cICP") && length == 4) return hdr_colour(file[at + 8], file[at + 9]);
    at += 12 + std::size_t{length};
  }
  return std::nullopt;
}

HdrToSdr::HdrToSdr(HdrColour colour, int bits)
    : transfer_(colour.transfer),
      largest_((std::uint32_t{1} << std::clamp(bits, 8, 16)) - 1),
      linear_(largest_ + 1),
      encoded_(kEncodedSteps + 1) {
  for (std::uint32_t v = 0; v <= largest_; ++v) {
    const double value = double(v) / largest_;
    linear_[v] = static_cast<float>(transfer_ == HdrTransfer::pq ? pq_light(value) / kReferenceWhite
                                                                 : hlg_scene(value));
  }
  for (std::size_t i = 0; i <= kEncodedSteps; ++i) {
    encoded_[i] = static_cast<std::uint8_t>(
        std::lround(255 * std::clamp(srgb_value(double(i) / kEncodedSteps), 0.0, 1.0)));
  }
  const Matrix from = to_xyz(primaries_of(colour.primaries));
  for (int c = 0; c < 3; ++c) luma_[c] = static_cast<float>(from[3 + c]);
  const Matrix to = times(inverse(to_xyz(kBt709)), from);
  for (int i = 0; i < 9; ++i) to_bt709_[i] = static_cast<float>(to[i]);
  convert_primaries_ = &primaries_of(colour.primaries) != &kBt709;
  if (transfer_ == HdrTransfer::hlg) {
    system_gain_.resize(kSystemGainSteps + 1);
    for (std::size_t i = 0; i <= kSystemGainSteps; ++i) {
      system_gain_[i] = static_cast<float>(kHlgPeak / kReferenceWhite *
                                           std::pow(double(i) / kSystemGainSteps, kHlgGamma - 1));
    }
  }
}

HdrToSdr::Rgb HdrToSdr::light(std::uint32_t r, std::uint32_t g, std::uint32_t b) const {
  Rgb c{linear_[std::min(r, largest_)], linear_[std::min(g, largest_)],
        linear_[std::min(b, largest_)]};
  if (transfer_ == HdrTransfer::hlg) {
    const float ys = luma_[0] * c.r + luma_[1] * c.g + luma_[2] * c.b;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative, so + 0.5 rounds to nearest
    const auto at = static_cast<std::size_t>(std::clamp(ys, 0.0f, 1.0f) * kSystemGainSteps + 0.5f);
    const float gain = system_gain_[at];
    c = {c.r * gain, c.g * gain, c.b * gain};
  }
  return c;
}

void HdrToSdr::seen(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  if (transfer_ == HdrTransfer::pq) {
    // PQ's light grows with its value: the largest value is the brightest.
    peak_ = std::max(peak_, linear_[std::min(std::max({r, g, b}), largest_)]);
    return;
  }
  const Rgb c = light(r, g, b);
  peak_ = std::max(peak_, std::max({c.r, c.g, c.b}));
}

void HdrToSdr::see(const std::uint16_t* rgb, std::uint32_t width, int channels) {
  for (std::uint32_t x = 0; x < width; ++x, rgb += channels) seen(rgb[0], rgb[1], rgb[2]);
}

void HdrToSdr::see(const std::uint8_t* bgra, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x, bgra += 4) seen(bgra[2], bgra[1], bgra[0]);
}

// The EETF of BT.2390 (5.4.1), in PQ's values normalised to the source's
// range: from a black of 0 and a peak of the picture's own brightest light
// (its mastering display's, which few photos tell) to a black of 0 and a
// peak of reference white. Below the knee KS light is kept as it is; above
// it a Hermite spline brings the rest down to the target's peak. A picture
// no brighter than reference white is kept as it is.
void HdrToSdr::roll_off_to_peak() {
  rolled_ = true;
  if (peak_ <= 1) return;
  const double source = pq_value(peak_ * kReferenceWhite);
  const double max_lum = pq_value(kReferenceWhite) / source;
  const double ks = std::max(1.5 * max_lum - 0.5, 0.0);
  knee_ = static_cast<float>(pq_light(ks * source) / kReferenceWhite);
  step_ = (peak_ - knee_) / kCurveSteps;
  curve_.resize(kCurveSteps + 2);
  for (std::size_t i = 0; i < curve_.size(); ++i) {
    const double light = std::min(double{knee_} + double{step_} * double(i), double{peak_});
    const double e1 = pq_value(light * kReferenceWhite) / source;
    const double t = (e1 - ks) / (1 - ks);
    const double t2 = t * t, t3 = t2 * t;
    const double e2 =
        (2 * t3 - 3 * t2 + 1) * ks + (t3 - 2 * t2 + t) * (1 - ks) + (-2 * t3 + 3 * t2) * max_lum;
    curve_[i] = static_cast<float>(pq_light(e2 * source) / kReferenceWhite);
  }
}

void HdrToSdr::srgb(Rgb c, std::uint8_t* bgr) const {
  // The roll-off on the largest of the three, each scaled alike: the hue and
  // the saturation stay.
  const float most = std::max({c.r, c.g, c.b});
  if (most > knee_ && !curve_.empty()) {
    const float at = std::min((most - knee_) / step_, float(kCurveSteps));
    const auto i = static_cast<std::size_t>(at);
    const float rolled = curve_[i] + (curve_[i + 1] - curve_[i]) * (at - float(i));
    const float gain = rolled / most;
    c = {c.r * gain, c.g * gain, c.b * gain};
  }
  if (convert_primaries_) {
    const float* m = to_bt709_;
    c = {m[0] * c.r + m[1] * c.g + m[2] * c.b, m[3] * c.r + m[4] * c.g + m[5] * c.b,
         m[6] * c.r + m[7] * c.g + m[8] * c.b};
  }
  // Out of sRGB's gamut (or above its white): toward the grey of the same
  // luminance, as far as it takes to come within.
  if (std::min({c.r, c.g, c.b}) < 0 || std::max({c.r, c.g, c.b}) > 1) {
    const float y = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    if (y >= 1) {
      c = {1, 1, 1};
    } else if (y <= 0) {
      c = {0, 0, 0};
    } else {
      float t = 1;
      for (const float v : {c.r, c.g, c.b}) {
        if (v > 1) t = std::min(t, (1 - y) / (v - y));
        if (v < 0) t = std::min(t, y / (y - v));
      }
      c = {y + t * (c.r - y), y + t * (c.g - y), y + t * (c.b - y)};
    }
  }
  const auto encoded = [this](float v) {
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): never negative, so + 0.5 rounds to nearest
    return encoded_[static_cast<std::size_t>(std::clamp(v, 0.0f, 1.0f) * kEncodedSteps + 0.5f)];
  };
  bgr[0] = encoded(c.b);
  bgr[1] = encoded(c.g);
  bgr[2] = encoded(c.r);
}

void HdrToSdr::turn(const std::uint16_t* rgb, std::uint32_t width, int channels,
                    std::uint8_t* bgra) {
  if (!rolled_) roll_off_to_peak();
  for (std::uint32_t x = 0; x < width; ++x, rgb += channels, bgra += 4) {
    srgb(light(rgb[0], rgb[1], rgb[2]), bgra);
    const std::uint32_t alpha =
        channels < 4 ? 255
                     : (std::min(std::uint32_t{rgb[3]}, largest_) * 255 + largest_ / 2) / largest_;
    bgra[3] = static_cast<std::uint8_t>(alpha);
  }
}

void HdrToSdr::turn(std::uint8_t* bgra, std::uint32_t width) {
  if (!rolled_) roll_off_to_peak();
  for (std::uint32_t x = 0; x < width; ++x, bgra += 4) srgb(light(bgra[2], bgra[1], bgra[0]), bgra);
}

void hdr_to_sdr(Pixels& pixels, HdrColour colour) {
  HdrToSdr turning(colour, 8);
  const std::size_t row = std::size_t{pixels.width} * 4;
  if (pixels.bgra.size() < row * pixels.height) return;
  for (std::uint32_t y = 0; y < pixels.height; ++y)
    turning.see(&pixels.bgra[y * row], pixels.width);
  for (std::uint32_t y = 0; y < pixels.height; ++y)
    turning.turn(&pixels.bgra[y * row], pixels.width);
}

}  // namespace fitting
