// Writes an SDR picture's light as HDR values, as a phone's HDR photo holds
// them: its sRGB values (an 8-bit binary PPM) to linear light, into BT.2020's
// primaries (BT.2087's matrix), its white at BT.2408's reference white of 203
// cd/m², and that light as PQ values (SMPTE ST 2084) or as HLG values (ARIB
// STD-B67) of the scene a nominal display of 1,000 cd/m² shows so (BT.2100's
// inverse OOTF); a 16-bit binary PPM. The fitting tests fit the HEIF made of
// it and compare the copy with the SDR picture.
//
//   make_hdr_values pq|hlg IN.ppm OUT.ppm
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double srgb_linear(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double pq_value(double light) {
  const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096,
               c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
  const double y = std::pow(std::clamp(light / 10000, 0.0, 1.0), m1);
  return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
}

double hlg_value(double scene) {
  const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
  return scene <= 1.0 / 12 ? std::sqrt(3 * scene) : a * std::log(12 * scene - b) + c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "pq") != 0 && std::strcmp(argv[1], "hlg") != 0)) {
    std::fprintf(stderr, "usage: %s pq|hlg IN.ppm OUT.ppm\n", argv[0]);
    return 2;
  }
  const bool pq = std::strcmp(argv[1], "pq") == 0;
  std::ifstream in(argv[2], std::ios::binary);
  std::string magic;
  unsigned width = 0, height = 0, largest = 0;
  in >> magic >> width >> height >> largest;
  in.get();
  if (!in || magic != "P6" || largest != 255 || width == 0 || height == 0) {
    std::fprintf(stderr, "%s: %s is no 8-bit binary PPM\n", argv[0], argv[2]);
    return 1;
  }
  std::vector<unsigned char> sdr(std::size_t{width} * height * 3);
  if (!in.read(reinterpret_cast<char*>(sdr.data()), static_cast<std::streamsize>(sdr.size()))) {
    std::fprintf(stderr, "%s: %s is cut short\n", argv[0], argv[2]);
    return 1;
  }
  constexpr double kToBt2020[9] = {0.6274, 0.3293, 0.0433, 0.0691, 0.9195,
                                   0.0114, 0.0164, 0.0880, 0.8956};
  constexpr double kWhite = 203, kHlgPeak = 1000, kHlgGamma = 1.2;
  std::vector<unsigned char> hdr(sdr.size() * 2);
  for (std::size_t at = 0; at < sdr.size(); at += 3) {
    double linear[3], light[3], value[3];
    for (int c = 0; c < 3; ++c) linear[c] = srgb_linear(sdr[at + c] / 255.0);
    for (int c = 0; c < 3; ++c) {
      light[c] = kWhite * (kToBt2020[3 * c] * linear[0] + kToBt2020[3 * c + 1] * linear[1] +
                           kToBt2020[3 * c + 2] * linear[2]);
    }
    if (pq) {
      for (int c = 0; c < 3; ++c) value[c] = pq_value(light[c]);
    } else {
      const double yd = 0.2627 * light[0] + 0.6780 * light[1] + 0.0593 * light[2];
      const double ys = std::pow(yd / kHlgPeak, 1 / kHlgGamma);
      for (int c = 0; c < 3; ++c) {
        const double scene = ys > 0 ? light[c] / (kHlgPeak * std::pow(ys, kHlgGamma - 1)) : 0;
        value[c] = hlg_value(std::clamp(scene, 0.0, 1.0));
      }
    }
    for (int c = 0; c < 3; ++c) {
      const long v = std::lround(65535 * std::clamp(value[c], 0.0, 1.0));
      hdr[2 * (at + c)] = static_cast<unsigned char>(v >> 8);
      hdr[2 * (at + c) + 1] = static_cast<unsigned char>(v & 255);
    }
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << "P6\n" << width << ' ' << height << "\n65535\n";
  out.write(reinterpret_cast<const char*>(hdr.data()), static_cast<std::streamsize>(hdr.size()));
  if (!out) {
    std::fprintf(stderr, "%s: %s could not be written\n", argv[0], argv[3]);
    return 1;
  }
  return 0;
}
