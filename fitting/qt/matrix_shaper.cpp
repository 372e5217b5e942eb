/*
 * Turns 8-bit RGB pixels into sRGB with integer arithmetic. The factory reads the primaries and
 * curves of both profiles once and reduces them to a 3x3 matrix, tables from a channel's byte to
 * linear light, and a table from linear light to sRGB's byte. Converting is then a lookup, a
 * matrix product and a second lookup, with coefficients and light both scaled by 2^14. With AVX2,
 * groups of eight pixels go through a vector loop and the plain loop takes the remainder. The two
 * must round and clamp alike, or a pixel's result would depend on its place in the run.
 */
#include "fitting/qt/matrix_shaper.hpp"

#include "fitting/cpu_features.hpp"

#if defined(VANTREL_AVX2)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>

namespace fitting::qt {
namespace {

using Matrix = std::array<double, 9>;

// The profile's primaries as the columns of the matrix from its linear RGB
// into the profile connection space's XYZ.
std::optional<Matrix> colorants(cmsHPROFILE profile) {
  // The profile owns what cmsReadTag returns, so these are not freed; their numbers are copied
  // into the matrix.
  const auto* red = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigRedColorantTag));
  const auto* green = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigGreenColorantTag));
  const auto* blue = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigBlueColorantTag));
  if (red == nullptr || green == nullptr || blue == nullptr) return std::nullopt;
  return Matrix{red->X, green->X, blue->X, red->Y, green->Y, blue->Y, red->Z, green->Z, blue->Z};
}

// The adjugate divided by the determinant, row by row. Primaries on one line span no volume, so
// their determinant is about 0 and there is no inverse.
std::optional<Matrix> inverse(const Matrix& m) {
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  // A NaN would pass the comparison with 1e-9, hence the separate test for finiteness.
  if (!std::isfinite(det) || std::abs(det) < 1e-9) return std::nullopt;
  return Matrix{(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det,
                (m[1] * m[5] - m[2] * m[4]) / det, (m[5] * m[6] - m[3] * m[8]) / det,
                (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
                (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det,
                (m[0] * m[4] - m[1] * m[3]) / det};
}

// Applied to a column of RGB or XYZ, the product does b's step first, then a's.
Matrix product(const Matrix& a, const Matrix& b) {
  Matrix c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
  return c;
}

// Borrowed from the profile like the colorants: valid while the profile is open, and not to be
// freed here.
const cmsToneCurve* curve_of(cmsHPROFILE profile, cmsTagSignature tag) {
  return static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag));
}

constexpr double kSteps = MatrixShaperToSrgb::kLinearSteps;
constexpr int kLinearBits = 14;
// The sums are brought back to table steps by a shift of kLinearBits, which divides by
// kLinearSteps only while the two agree.
static_assert(MatrixShaperToSrgb::kLinearSteps == 1 << kLinearBits);
// A row of the matrix whose coefficients' sizes add up to more would let
// the fixed-point sums overflow; no real pair of RGB spaces comes near it
// (ProPhoto's into sRGB's: 3.1).
constexpr double kLargestRow = 7;

}  // namespace

// The result holds its own tables and matrix, so neither profile is needed once this returns.
std::optional<MatrixShaperToSrgb> MatrixShaperToSrgb::of(cmsHPROFILE in, cmsHPROFILE srgb) {
  // A profile that also holds a table for the perceptual intent is turned
  // through that table by Little CMS, not through its matrix.
  if (in == nullptr || srgb == nullptr || cmsGetColorSpace(in) != cmsSigRgbData ||
      !cmsIsMatrixShaper(in) || !cmsIsMatrixShaper(srgb) ||
      cmsIsCLUT(in, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT))
    return std::nullopt;
  const auto from = colorants(in);
  const auto to = colorants(srgb);
  if (!from || !to) return std::nullopt;
  const auto to_inverse = inverse(*to);
  if (!to_inverse) return std::nullopt;
  // Source linear RGB goes to XYZ through its own primaries, then from XYZ to sRGB's linear RGB
  // through the inverse of sRGB's.
  const Matrix m = product(*to_inverse, *from);

  MatrixShaperToSrgb conversion;
  for (std::size_t row = 0; row < 3; ++row) {
    double size = 0;
    for (std::size_t i = row * 3; i < row * 3 + 3; ++i) {
      if (!std::isfinite(m[i])) return std::nullopt;
      size += std::abs(m[i]);
      conversion.matrix_[i] = static_cast<std::int32_t>(std::lround(m[i] * kSteps));
    }
    // At the limit a sum reaches 7 * 2^14 * 2^14 = 1,879,048,192, which leaves room below 2^31 for
    // the rounding half step.
    if (size > kLargestRow) return std::nullopt;
  }
  const cmsTagSignature curves[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  for (std::size_t c = 0; c < 3; ++c) {
    const cmsToneCurve* curve = curve_of(in, curves[c]);
    if (curve == nullptr) return std::nullopt;
    for (int v = 0; v < 256; ++v) {
      const double linear = cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(v / 255.0));
      if (!std::isfinite(linear)) return std::nullopt;
      // The clamp keeps light within 0 to 16384, which the bound on the sums relies on.
      conversion.linear_[c][static_cast<std::size_t>(v)] =
          static_cast<std::int32_t>(std::lround(std::clamp(linear, 0.0, 1.0) * kSteps));
    }
  }
  // sRGB's three curves are one; its inverse encodes linear light.
  const cmsToneCurve* srgb_curve = curve_of(srgb, cmsSigRedTRCTag);
  if (srgb_curve == nullptr) return std::nullopt;
  // Unlike the curves read from tags, this one is newly allocated and must be freed here, so a
  // return added before the free would leak it.
  cmsToneCurve* encode = cmsReverseToneCurve(srgb_curve);
  if (encode == nullptr) return std::nullopt;
  // Three bytes more than the steps: a gather of the last reads four.
  conversion.encoded_.resize(kLinearSteps + 1 + 3);
  // Inclusive, because full light is step 16384 itself and needs an entry.
  for (int i = 0; i <= kLinearSteps; ++i) {
    const double value = cmsEvalToneCurveFloat(encode, static_cast<cmsFloat32Number>(i / kSteps));
    conversion.encoded_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
        std::lround(std::clamp(std::isfinite(value) ? value : 0.0, 0.0, 1.0) * 255));
  }
  cmsFreeToneCurve(encode);
  return conversion;
}

#if defined(VANTREL_AVX2)
namespace {

// Eight pixels at a time with AVX2: the same integers as the loop below, the
// tables read by gathers (the encoded table is padded for the gathers' four
// bytes at its last entry).
[[gnu::target("avx2")]] std::size_t convert_avx2(const std::int32_t* r_in, const std::int32_t* g_in,
                                                 const std::int32_t* b_in, const std::int32_t* m,
                                                 const std::uint8_t* out, std::uint8_t* bgra,
                                                 std::size_t count) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i alpha = _mm256_set1_epi32(static_cast<std::int32_t>(0xFF000000u));
  const __m256i half = _mm256_set1_epi32(MatrixShaperToSrgb::kLinearSteps / 2);
  const __m256i most = _mm256_set1_epi32(MatrixShaperToSrgb::kLinearSteps);
  const __m256i zero = _mm256_setzero_si256();
  __m256i row[9];
  for (int i = 0; i < 9; ++i) row[i] = _mm256_set1_epi32(m[i]);
  const auto* encoded = reinterpret_cast<const int*>(out);
  std::size_t i = 0;
  // Only full groups of eight are taken: of 37 pixels, 32 are done here and 5 are left.
  for (; i + 8 <= count; i += 8) {
    std::uint8_t* at = bgra + 4 * i;
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    // In a little-endian lane blue is the lowest byte, then green, red and the fourth byte; the
    // gathers' scale of 4 steps over whole table integers.
    const __m256i b = _mm256_i32gather_epi32(b_in, _mm256_and_si256(pixels, byte), 4);
    const __m256i g =
        _mm256_i32gather_epi32(g_in, _mm256_and_si256(_mm256_srli_epi32(pixels, 8), byte), 4);
    const __m256i r =
        _mm256_i32gather_epi32(r_in, _mm256_and_si256(_mm256_srli_epi32(pixels, 16), byte), 4);
    __m256i sum[3];
    for (int k = 0; k < 3; ++k) {
      sum[k] = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(row[3 * k], r),
                                                 _mm256_mullo_epi32(row[3 * k + 1], g)),
                                _mm256_mullo_epi32(row[3 * k + 2], b));
      // The shift is arithmetic, so a negative sum from a colour outside sRGB stays negative and
      // is raised to 0 rather than becoming a huge index.
      const __m256i steps = _mm256_min_epi32(
          _mm256_max_epi32(_mm256_srai_epi32(_mm256_add_epi32(sum[k], half), kLinearBits), zero),
          most);
      // A scale of 1 makes the step a byte offset. Each gather reads four bytes, of which the mask
      // keeps the first; step 16384 reads on into the three bytes of padding.
      sum[k] = _mm256_and_si256(_mm256_i32gather_epi32(encoded, steps, 1), byte);
    }
    const __m256i red = sum[0];
    const __m256i green = sum[1];
    const __m256i blue = sum[2];
    const __m256i turned =
        _mm256_or_si256(_mm256_and_si256(pixels, alpha),
                        _mm256_or_si256(_mm256_slli_epi32(red, 16),
                                        _mm256_or_si256(_mm256_slli_epi32(green, 8), blue)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), turned);
  }
  return i;
}

}  // namespace
#endif

void MatrixShaperToSrgb::convert(std::uint8_t* bgra, std::size_t count) const {
  const auto& [r_in, g_in, b_in] = linear_;
  const std::int32_t* m = matrix_.data();
  const std::uint8_t* out = encoded_.data();
#if defined(VANTREL_AVX2)
  // Asked at run time, since the vector function's instructions would fault on a processor without
  // AVX2.
  if (has_avx2()) {
    const std::size_t done =
        convert_avx2(r_in.data(), g_in.data(), b_in.data(), m, out, bgra, count);
    bgra += 4 * done;
    count -= done;
  }
#endif
  const auto encoded = [out](std::int32_t sum) {
    // Light and coefficient each carry 2^14: white times a coefficient of 1 is 2^28, and adding
    // 8192 and shifting by 14 gives step 16384.
    const std::int32_t linear = (sum + kLinearSteps / 2) >> kLinearBits;
    return out[std::clamp(linear, 0, kLinearSteps)];
  };
  for (std::size_t i = 0; i < count; ++i, bgra += 4) {
    const std::int32_t r = r_in[bgra[2]];
    const std::int32_t g = g_in[bgra[1]];
    const std::int32_t b = b_in[bgra[0]];
    const std::uint8_t red = encoded(m[0] * r + m[1] * g + m[2] * b);
    const std::uint8_t green = encoded(m[3] * r + m[4] * g + m[5] * b);
    const std::uint8_t blue = encoded(m[6] * r + m[7] * g + m[8] * b);
    // Written only after all three sums are made, because the pixel is converted in place; bgra[3]
    // is not touched.
    bgra[0] = blue;
    bgra[1] = green;
    bgra[2] = red;
  }
}

}  // namespace fitting::qt
