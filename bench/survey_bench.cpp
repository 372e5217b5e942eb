// Times the picture survey over a folder of 10,000 mixed files against a floor
// program that does the least any survey must do per entry (one open, one 4 KiB
// read, one close, one size query) and against ImageMagick's `identify -ping`.
//
//   survey_bench [FOLDER] [--no-identify]
//
// The folder is laid out on first use from real pictures (JPEGs half of which
// carry a ~30 KB Exif block with a thumbnail before the frame header, PNGs some
// with a 40 KB text chunk before IDAT, BMPs, a few junk files) and reused
// afterwards. Timings are medians of warm-cache runs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "installer/survey.hpp"

namespace {
namespace fs = std::filesystem;

constexpr int kFiles = 10'000;
constexpr int kRounds = 7;

std::string noise(std::uint32_t seed, std::size_t n) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char ch : bytes) {
    crc ^= static_cast<std::uint8_t>(ch);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put32be(std::string& s, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// ImageMagick writes its text chunks after the image data; a text chunk that
// stands before IDAT, as other writers place it, is put in by hand, right after
// IHDR (8 bytes of signature and 25 of IHDR).
std::string with_text_before_image_data(const std::string& png, std::size_t text_size) {
  const std::string body = "tEXtComment" + std::string(1, '\0') + std::string(text_size, 't');
  std::string chunk;
  put32be(chunk, static_cast<std::uint32_t>(body.size() - 4));
  chunk += body;
  put32be(chunk, crc32(body));
  return png.substr(0, 33) + chunk + png.substr(33);
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Real pictures, written by ImageMagick and exiftool, that the folder is made
// of: what a person's folder holds, so that identify does its real work too.
std::vector<std::string> make_seeds(const fs::path& seeds) {
  fs::create_directories(seeds);
  const std::string script =
      "set -e; cd '" + seeds.string() +
      "'; convert -size 640x480 plasma:fractal -quality 80 plain.jpg;"
      " convert -size 800x600 plasma:fractal -quality 80 -interlace Plane progressive.jpg;"
      " convert -size 160x120 plasma:fractal thumb.jpg;"
      " convert -size 1024x768 plasma:fractal -quality 70 exif.jpg;"
      " exiftool -q -overwrite_original '-ThumbnailImage<=thumb.jpg'"
      " \"-UserComment=$(head -c 18000 /dev/zero | tr '\\0' c)\" exif.jpg;"
      " convert -size 640x480 gradient:blue-yellow plain.png;"
      " convert -size 800x600 gradient:red-green text.png;"
      " convert -size 320x240 gradient:white-black -type Palette BMP3:palette.bmp;"
      " convert -size 200x150 plasma:fractal BMP3:colour.bmp";
  if (std::system(script.c_str()) != 0) {
    std::fprintf(stderr, "making the seed pictures failed (ImageMagick and exiftool needed)\n");
    std::exit(1);
  }
  std::vector<std::string> names;
  for (const char* name : {"plain.jpg", "progressive.jpg", "exif.jpg", "plain.png", "text.png",
                           "palette.bmp", "colour.bmp"}) {
    names.push_back(read_all(seeds / name));
  }
  names[4] = with_text_before_image_data(names[4], 40'000);
  return names;
}

void lay_out(const fs::path& folder) {
  if (fs::exists(folder / ".complete")) return;
  fs::create_directories(folder);
  const auto seeds = make_seeds(folder.string() + "-seeds");
  // Per hundred files: 45 JPEGs (half with the Exif block), 30 PNGs (a third
  // with the large text chunk), 22 BMPs, 2 junk files named .jpg, 1 text file.
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    const std::string* content = nullptr;
    std::string junk;
    const int kind = i % 100;
    if (kind < 45) {
      std::snprintf(name, sizeof name, "photo%05d.jpg", i);
      content = &seeds[i % 2 == 0 ? 2 : static_cast<std::size_t>(i % 4 == 1 ? 0 : 1)];
    } else if (kind < 75) {
      std::snprintf(name, sizeof name, "image%05d.png", i);
      content = &seeds[i % 3 == 0 ? 4 : 3];
    } else if (kind < 97) {
      std::snprintf(name, sizeof name, "scan%05d.bmp", i);
      content = &seeds[i % 2 == 0 ? 5 : 6];
    } else if (kind < 99) {
      std::snprintf(name, sizeof name, "junk%05d.jpg", i);
      junk = noise(static_cast<std::uint32_t>(i), 5'000);
      content = &junk;
    } else {
      std::snprintf(name, sizeof name, "notes%05d.txt", i);
      junk = noise(static_cast<std::uint32_t>(i), 2'000);
      content = &junk;
    }
    std::ofstream(folder / name, std::ios::binary) << *content;
  }
  std::ofstream(folder / ".complete") << "";
}

// The floor: list, then per entry one open, one 4 KiB read, one close and one
// size query, with nothing examined.
std::uint64_t floor_pass(const std::string& folder) {
  std::uint64_t total = 0;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  char buffer[4096];
  std::string path;
  for (const auto& name : names) {
    path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) continue;
    total += static_cast<std::uint64_t>(::read(fd, buffer, sizeof buffer));
    ::close(fd);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) total += static_cast<std::uint64_t>(st.st_size);
  }
  return total;
}

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

long peak_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path folder = fs::temp_directory_path() / "vantrel-survey-bench";
  bool run_identify = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-identify") {
      run_identify = false;
    } else {
      folder = arg;
    }
  }
  lay_out(folder);
  const std::string text = folder.string();
  const std::vector<std::string> allowed{".bmp", ".jpg", ".jpeg", ".png"};

  installer::SurveyResult result = installer::survey(text, allowed);  // warms the cache
  floor_pass(text);
  const long peak_before = peak_kib();
  std::vector<double> survey_times;
  std::vector<double> floor_times;
  for (int round = 0; round < kRounds; ++round) {
    survey_times.push_back(seconds([&] { result = installer::survey(text, allowed); }));
    floor_times.push_back(seconds([&] { floor_pass(text); }));
  }
  const long peak_after = peak_kib();
  const double survey_s = median(survey_times);
  const double floor_s = median(floor_times);

  double identify_s = 0;
  if (run_identify) {
    const std::string command =
        "cd '" + text + "' && identify -ping -format '%w %h\\n' *.jpg *.png *.bmp >/dev/null 2>&1";
    identify_s = seconds([&] {
      if (std::system(command.c_str()) != 0) {
        // identify refuses the junk files; the time still counts every file.
      }
    });
  }

  std::printf("folder: %s (%d files, %zu accepted, %.1f MB)\n", text.c_str(), kFiles,
              result.goodfiles.size(), static_cast<double>(result.total_bytes) / 1e6);
  std::printf("%-22s %12s %14s\n", "method", "median s", "files/s");
  std::printf("%-22s %12.4f %14.0f\n", "survey", survey_s, kFiles / survey_s);
  std::printf("%-22s %12.4f %14.0f\n", "floor (open+read+stat)", floor_s, kFiles / floor_s);
  if (run_identify) {
    std::printf("%-22s %12.4f %14.0f\n", "identify -ping", identify_s, kFiles / identify_s);
  }
  std::printf("survey / floor: %.2fx (target at most 1.10x)\n", survey_s / floor_s);
  if (run_identify) {
    std::printf("identify / survey: %.0fx (target at least 100x)\n", identify_s / survey_s);
  }
  std::printf("peak memory: %ld KiB before the timed rounds, %ld KiB after\n", peak_before,
              peak_after);
  return 0;
}
