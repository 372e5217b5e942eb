#include "fitting/pixels.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <utility>

#include "fitting/cpu_features.hpp"

#if defined(VANTREL_AVX2)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fitting {
namespace {

constexpr double kLobes = 3.0;

double lanczos(double x) {
  x = std::abs(x);
  if (x < 1e-9) return 1.0;
  if (x >= kLobes) return 0.0;
  const double px = std::numbers::pi * x;
  return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// For each output position along one side, the first source position it
// takes and the weights of the source positions from there, summing to 1.
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<std::uint32_t> offset;  // into weights
  std::vector<float> weights;
};

Taps taps(std::uint32_t from, std::uint32_t to) {
  Taps t;
  const double scale = static_cast<double>(from) / to;
  const double widen = std::max(1.0, scale);
  const double support = kLobes * widen;
  t.first.resize(to);
  t.count.resize(to);
  t.offset.resize(to);
  for (std::uint32_t i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * scale;
    const auto lo = static_cast<std::int64_t>(std::max(0.0, std::floor(centre - support)));
    const auto hi =
        static_cast<std::int64_t>(std::min(static_cast<double>(from), std::ceil(centre + support)));
    t.first[i] = static_cast<std::uint32_t>(lo);
    t.offset[i] = static_cast<std::uint32_t>(t.weights.size());
    double sum = 0;
    const std::size_t start = t.weights.size();
    for (std::int64_t s = lo; s < hi; ++s) {
      const double w = lanczos((static_cast<double>(s) + 0.5 - centre) / widen);
      t.weights.push_back(static_cast<float>(w));
      sum += w;
    }
    if (sum != 0) {
      for (std::size_t k = start; k < t.weights.size(); ++k) {
        t.weights[k] = static_cast<float>(t.weights[k] / sum);
      }
    }
    t.count[i] = static_cast<std::uint32_t>(t.weights.size() - start);
  }
  return t;
}

std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// An opaque picture, the photos, is resampled in fixed point: weights of
// 14 bits, rows between the two passes of 16 bits with 6 below the point
// (room for the filter's overshoot either side of 0 to 255), and only the
// few rows the filter reaches at once held between the passes, where they
// stay in the cache. Every sum stays within 32 bits: |row| < 2^15, a weight
// at most 2^14, and the weights' magnitudes sum to less than 2 of 1.
// On x86-64 (SSE2 is part of it) each pass takes two taps in one
// multiply-add of 16-bit pairs.
constexpr int kWeightBits = 14;
constexpr int kRowBits = 6;
constexpr int kAcrossShift = kWeightBits - kRowBits;
constexpr int kDownShift = kWeightBits + kRowBits;

struct FixedTaps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<std::uint32_t> offset;  // into weights and, halved, into pairs
  std::vector<std::int16_t> weights;  // each output's padded to an even count
  std::vector<std::int32_t> pairs;    // weights k and k + 1 in one, k even
  std::uint32_t most = 0;             // the largest count
};

// The weights rounded to kWeightBits, the rounding's remainder given to the
// largest so that each output's weights still sum to exactly 1.
FixedTaps fixed(const Taps& t) {
  FixedTaps f;
  f.first = t.first;
  f.count = t.count;
  for (std::size_t i = 0; i < t.first.size(); ++i) {
    f.offset.push_back(static_cast<std::uint32_t>(f.weights.size()));
    int sum = 0;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < t.count[i]; ++k) {
      const float w = t.weights[t.offset[i] + k];
      f.weights.push_back(static_cast<std::int16_t>(std::lround(w * (1 << kWeightBits))));
      sum += f.weights.back();
      if (w > t.weights[t.offset[i] + largest]) largest = k;
    }
    if (t.count[i] > 0) {
      std::int16_t& w = f.weights[f.offset[i] + largest];
      w = static_cast<std::int16_t>(w + (1 << kWeightBits) - sum);
    }
    if (t.count[i] % 2 != 0) f.weights.push_back(0);
    f.most = std::max(f.most, t.count[i]);
  }
  for (std::size_t k = 0; k < f.weights.size(); k += 2) {
    f.pairs.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::uint16_t>(f.weights[k]) |
        (std::uint32_t{static_cast<std::uint16_t>(f.weights[k + 1])} << 16))));
  }
  return f;
}

// One source row across, into B, G, R, A at kRowBits below the point.
void across_row(const std::uint8_t* source, const FixedTaps& across, std::uint32_t width,
                std::int16_t* target) {
  for (std::uint32_t x = 0; x < width; ++x) {
    const std::uint8_t* p = source + std::size_t{across.first[x]} * 4;
    const std::uint32_t count = across.count[x];
#if defined(__SSE2__)
    const std::int32_t* pairs = &across.pairs[across.offset[x] / 2];
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = _mm_set1_epi32(1 << (kAcrossShift - 1));
    std::uint32_t k = 0;
    for (; k + 2 <= count; k += 2) {
      // Two pixels, widened, then B of both, G of both, ... as 16-bit pairs
      // against the pair of weights.
      const __m128i two =
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4 * k)), zero);
      const __m128i both = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(both, _mm_set1_epi32(pairs[k / 2])));
    }
    if (k < count) {  // the last, alone; its pair's second weight is 0
      std::int32_t one;
      std::memcpy(&one, p + 4 * k, 4);
      const __m128i alone =
          _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(one), zero), zero);
      sum = _mm_add_epi32(sum, _mm_madd_epi16(alone, _mm_set1_epi32(pairs[k / 2])));
    }
    sum = _mm_srai_epi32(sum, kAcrossShift);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target + 4 * std::size_t{x}),
                     _mm_packs_epi32(sum, sum));
#else
    const std::int16_t* w = &across.weights[across.offset[x]];
    std::int32_t sum[4] = {};
    for (std::uint32_t k = 0; k < count; ++k) {
      for (int c = 0; c < 4; ++c) sum[c] += p[4 * k + c] * w[k];
    }
    for (int c = 0; c < 4; ++c) {
      const std::int32_t value = (sum[c] + (1 << (kAcrossShift - 1))) >> kAcrossShift;
      target[4 * x + c] = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
    }
#endif
  }
}

#if defined(VANTREL_AVX2)
// With AVX2, four taps in one multiply-add: pixels k, k + 1 in the low half,
// k + 2, k + 3 in the high, each half's channels paired as above. (Only on
// Linux: mingw-w64's compiler does not keep its stack aligned for 32-byte
// values: cpu_features.hpp.) The sums are the same integers in another order, so the copy is
// byte for byte the one the other paths make.
[[gnu::target("avx2")]] void across_row_avx2(const std::uint8_t* source, const FixedTaps& across,
                                             std::uint32_t width, std::int16_t* target) {
  // Within each half: B of both, G of both, R of both, A of both.
  const __m256i pair_up = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0,
                                           1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m128i zero = _mm_setzero_si128();
  for (std::uint32_t x = 0; x < width; ++x) {
    const std::uint8_t* p = source + std::size_t{across.first[x]} * 4;
    const std::uint32_t count = across.count[x];
    const std::int32_t* pairs = &across.pairs[across.offset[x] / 2];
    __m256i four = _mm256_setzero_si256();
    std::uint32_t k = 0;
    for (; k + 4 <= count; k += 4) {
      const __m256i pixels = _mm256_shuffle_epi8(
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * k))),
          pair_up);
      const __m256i weights =
          _mm256_setr_m128i(_mm_set1_epi32(pairs[k / 2]), _mm_set1_epi32(pairs[k / 2 + 1]));
      four = _mm256_add_epi32(four, _mm256_madd_epi16(pixels, weights));
    }
    __m128i sum = _mm_add_epi32(
        _mm_add_epi32(_mm256_castsi256_si128(four), _mm256_extracti128_si256(four, 1)),
        _mm_set1_epi32(1 << (kAcrossShift - 1)));
    for (; k + 2 <= count; k += 2) {
      const __m128i two =
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 4 * k)), zero);
      const __m128i both = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
      sum = _mm_add_epi32(sum, _mm_madd_epi16(both, _mm_set1_epi32(pairs[k / 2])));
    }
    if (k < count) {
      std::int32_t one;
      std::memcpy(&one, p + 4 * k, 4);
      const __m128i alone =
          _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(one), zero), zero);
      sum = _mm_add_epi32(sum, _mm_madd_epi16(alone, _mm_set1_epi32(pairs[k / 2])));
    }
    sum = _mm_srai_epi32(sum, kAcrossShift);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target + 4 * std::size_t{x}),
                     _mm_packs_epi32(sum, sum));
  }
}

// Sixteen values (four pixels) at a time, as down_row below.
[[gnu::target("avx2")]] void down_row_avx2(const std::int16_t* const* rows,
                                           const std::int32_t* pairs, std::uint32_t count,
                                           std::size_t values, std::uint8_t* target,
                                           std::size_t& done) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<std::int32_t>(0xFF000000u));
  std::size_t i = 0;
  for (; i + 16 <= values; i += 16) {
    __m256i low = _mm256_set1_epi32(1 << (kDownShift - 1));
    __m256i high = low;
    for (std::uint32_t k = 0; k < count; k += 2) {
      const __m256i one = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
      const __m256i next =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1 < count ? k + 1 : k] + i));
      const __m256i w = _mm256_set1_epi32(pairs[k / 2]);
      low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(one, next), w));
      high = _mm256_add_epi32(high, _mm256_madd_epi16(_mm256_unpackhi_epi16(one, next), w));
    }
    // The unpacks and packs work within each half, so the values come back
    // in their order.
    low = _mm256_srai_epi32(low, kDownShift);
    high = _mm256_srai_epi32(high, kDownShift);
    const __m256i words = _mm256_packs_epi32(low, high);
    const __m256i bytes =
        _mm256_permute4x64_epi64(_mm256_packus_epi16(words, _mm256_setzero_si256()), 0b11'01'10'00);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i),
                     _mm256_castsi256_si128(_mm256_or_si256(bytes, opaque)));
  }
  done = i;
}

#endif

// The rows the filter reaches down, summed into one output row.
void down_row(const std::int16_t* const* rows, const std::int16_t* weights,
              const std::int32_t* pairs, std::uint32_t count, std::uint32_t width,
              std::uint8_t* target) {
  const std::size_t values = std::size_t{width} * 4;
  std::size_t i = 0;
#if defined(VANTREL_AVX2)
  if (has_avx2()) down_row_avx2(rows, pairs, count, values, target, i);
#endif
#if defined(__SSE2__)
  const __m128i opaque = _mm_set1_epi32(static_cast<std::int32_t>(0xFF000000u));
  for (; i + 8 <= values; i += 8) {  // two pixels at a time
    __m128i low = _mm_set1_epi32(1 << (kDownShift - 1));
    __m128i high = low;
    for (std::uint32_t k = 0; k < count; k += 2) {
      const __m128i one = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
      // A lone last row is paired with itself at weight 0.
      const __m128i next =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1 < count ? k + 1 : k] + i));
      const __m128i w = _mm_set1_epi32(pairs[k / 2]);
      low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(one, next), w));
      high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(one, next), w));
    }
    low = _mm_srai_epi32(low, kDownShift);
    high = _mm_srai_epi32(high, kDownShift);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(low, high), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(target + i), _mm_or_si128(bytes, opaque));
  }
#endif
  for (; i < values; ++i) {
    std::int32_t sum = 1 << (kDownShift - 1);
    for (std::uint32_t k = 0; k < count; ++k) sum += rows[k][i] * weights[k];
    target[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(std::clamp(sum >> kDownShift, 0, 255));
  }
}

Pixels resampled_opaque(const Pixels& in, std::uint32_t width, std::uint32_t height) {
  const FixedTaps across = fixed(taps(in.width, width));
  const FixedTaps down = fixed(taps(in.height, height));
  const std::size_t row_values = std::size_t{width} * 4;
  // Source row r's pass across lives at slot r % slots; the rows each output
  // row takes only move on, and never span more than most.
  const std::uint32_t slots = std::max(down.most, 1u);
  std::vector<std::int16_t> rows(row_values * slots);
  std::int64_t done = -1;  // the last source row passed across
  std::vector<const std::int16_t*> taken(slots);

  Pixels out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint32_t first = down.first[y];
    const std::uint32_t count = down.count[y];
    for (std::int64_t r = std::max<std::int64_t>(done + 1, first); r < first + count; ++r) {
      const std::uint8_t* source = &in.bgra[static_cast<std::size_t>(r) * in.width * 4];
      std::int16_t* target = &rows[static_cast<std::size_t>(r % slots) * row_values];
#if defined(VANTREL_AVX2)
      if (has_avx2()) {
        across_row_avx2(source, across, width, target);
        done = r;
        continue;
      }
#endif
      across_row(source, across, width, target);
      done = r;
    }
    for (std::uint32_t k = 0; k < count; ++k)
      taken[k] = &rows[std::size_t{(first + k) % slots} * row_values];
    down_row(taken.data(), &down.weights[down.offset[y]], &down.pairs[down.offset[y] / 2], count,
             width, &out.bgra[std::size_t{y} * width * 4]);
  }
  return out;
}

}  // namespace

bool has_alpha(const Pixels& pixels) {
  for (std::size_t i = 3; i < pixels.bgra.size(); i += 4) {
    if (pixels.bgra[i] != 255) return true;
  }
  return false;
}

Pixels resampled(const Pixels& in, std::uint32_t width, std::uint32_t height) {
  if (in.width == width && in.height == height) return in;
  if (!has_alpha(in)) return resampled_opaque(in, width, height);
  const Taps across = taps(in.width, width);
  const Taps down = taps(in.height, height);

  // Across first, into rows of premultiplied floats of the new width.
  std::vector<float> rows(std::size_t{width} * in.height * 4);
  for (std::uint32_t y = 0; y < in.height; ++y) {
    const std::uint8_t* source = &in.bgra[std::size_t{y} * in.width * 4];
    float* target = &rows[std::size_t{y} * width * 4];
    for (std::uint32_t x = 0; x < width; ++x) {
      float b = 0, g = 0, r = 0, a = 0;
      const float* w = &across.weights[across.offset[x]];
      const std::uint8_t* p = source + std::size_t{across.first[x]} * 4;
      for (std::uint32_t k = 0; k < across.count[x]; ++k, p += 4) {
        const float alpha = p[3] * w[k];
        b += p[0] * alpha;
        g += p[1] * alpha;
        r += p[2] * alpha;
        a += alpha;
      }
      target[4 * x] = b;
      target[4 * x + 1] = g;
      target[4 * x + 2] = r;
      target[4 * x + 3] = a;
    }
  }

  Pixels out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  std::vector<float> sum(std::size_t{width} * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (std::uint32_t k = 0; k < down.count[y]; ++k) {
      const float w = down.weights[down.offset[y] + k];
      const float* row = &rows[std::size_t{down.first[y] + k} * width * 4];
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += row[i] * w;
    }
    std::uint8_t* target = &out.bgra[std::size_t{y} * width * 4];
    for (std::uint32_t x = 0; x < width; ++x) {
      const float a = sum[4 * x + 3];
      // Back from premultiplied; the filter's negative lobes can leave an
      // alpha a little outside 0 to 255.
      const float unweight = a > 0.5f ? 1.0f / a : 0.0f;
      for (int c = 0; c < 3; ++c) target[4 * x + c] = to_byte(sum[4 * x + c] * unweight);
      target[4 * x + 3] = to_byte(a);
    }
  }
  return out;
}

Pixels oriented(Pixels in, int orientation) {
  if (orientation < 2 || orientation > 8) return in;
  // Where the upright pixel (x, y) lies in the stored picture: its column and
  // its row there are each one of x, y, or their mirrors rx and ry.
  enum Axis { kX, kY, kRx, kRy };
  struct Source {
    Axis column, row;
  };
  constexpr Source kSources[] = {
      {kX, kY},    // 1 upright
      {kRx, kY},   // 2 mirrored left to right
      {kRx, kRy},  // 3 upside down
      {kX, kRy},   // 4 mirrored top to bottom
      {kY, kX},    // 5 transposed
      {kY, kRx},   // 6 stored a quarter turn anticlockwise of upright
      {kRy, kRx},  // 7 transversed
      {kRy, kX},   // 8 stored a quarter turn clockwise of upright
  };
  const Source source = kSources[orientation - 1];
  const bool sideways = orientation >= 5;
  Pixels out{sideways ? in.height : in.width, sideways ? in.width : in.height,
             std::vector<std::uint8_t>(in.bgra.size())};
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const std::uint32_t axis[] = {x, y, out.width - 1 - x, out.height - 1 - y};
      const std::size_t from = (std::size_t{axis[source.row]} * in.width + axis[source.column]) * 4;
      const std::size_t to = (std::size_t{y} * out.width + x) * 4;
      std::copy_n(&in.bgra[from], 4, &out.bgra[to]);
    }
  }
  return out;
}

Pixels on_white(Pixels pixels) {
  for (std::size_t at = 0; at + 3 < pixels.bgra.size(); at += 4) {
    const unsigned alpha = pixels.bgra[at + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      pixels.bgra[at + c] = static_cast<std::uint8_t>(
          (pixels.bgra[at + c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
    pixels.bgra[at + 3] = 255;
  }
  return pixels;
}

}  // namespace fitting
