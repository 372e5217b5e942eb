// Times the turn of a fitted photo's pixels (1600 x 1200) into sRGB, as each
// worker makes it, for a profile of each kind: a matrix-shaper (Adobe RGB,
// the program's own fast path) and, for comparison, the same conversion
// through Little CMS. Medians of 40 turns on one thread; pin it to a core
// (taskset -c N) for steady figures.
//
//   colour_bench [PROFILE.icc]
#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "fitting/qt/colour_to_srgb.hpp"

namespace {

double median_ms(const std::function<void()>& each) {
  std::vector<double> ms;
  for (int i = 0; i < 40; ++i) {
    const auto start = std::chrono::steady_clock::now();
    each();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "/usr/share/color/icc/colord/AdobeRGB1998.icc";
  std::ifstream file(path, std::ios::binary);
  fitting::ColourDescription description;
  description.icc.assign(std::istreambuf_iterator<char>(file), {});
  if (description.icc.empty()) {
    std::fprintf(stderr, "colour_bench: no profile in %s (colord-data)\n", path);
    return 1;
  }
  fitting::Pixels photo;
  photo.width = 1600;
  photo.height = 1200;
  photo.bgra.resize(std::size_t{photo.width} * photo.height * 4);
  std::mt19937 random(4);
  for (std::size_t i = 0; i < photo.bgra.size(); ++i)
    photo.bgra[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(random());

  fitting::Pixels pixels;
  const double ours = median_ms([&] {
    pixels = photo;
    fitting::qt::in_srgb(pixels, description);
  });
  const double copying = median_ms([&] { pixels = photo; });

  cmsHPROFILE in = cmsOpenProfileFromMem(description.icc.data(),
                                         static_cast<cmsUInt32Number>(description.icc.size()));
  cmsHPROFILE out = cmsCreate_sRGBProfile();
  const double little_cms = median_ms([&] {
    pixels = photo;
    cmsHTRANSFORM transform =
        cmsCreateTransform(in, TYPE_BGRA_8, out, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                           cmsFLAGS_BLACKPOINTCOMPENSATION | cmsFLAGS_COPY_ALPHA);
    cmsDoTransform(transform, pixels.bgra.data(), pixels.bgra.data(), photo.width * photo.height);
    cmsDeleteTransform(transform);
  });
  cmsCloseProfile(in);
  cmsCloseProfile(out);
  std::printf(
      "%s, 1600 x 1200, one thread: the program %.2f ms, Little CMS made each time "
      "%.2f ms (the copy of the pixels, %.2f ms, taken off both)\n",
      path, ours - copying, little_cms - copying, copying);
  return 0;
}
