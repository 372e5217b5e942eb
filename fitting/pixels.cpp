#include "fitting/pixels.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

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

}  // namespace

bool has_alpha(const Pixels& pixels) {
  for (std::size_t i = 3; i < pixels.bgra.size(); i += 4) {
    if (pixels.bgra[i] != 255) return true;
  }
  return false;
}

Pixels resampled(const Pixels& in, std::uint32_t width, std::uint32_t height) {
  if (in.width == width && in.height == height) return in;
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
