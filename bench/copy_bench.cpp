// Times copying 1,000 pictures of 200 KB into a fresh folder: the program's
// copy (one kernel-side copy per file) against `cp` and against
// std::filesystem::copy_file, in the same run.
//
//   copy_bench [FOLDER]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/fs.hpp"

namespace {
namespace fs = std::filesystem;

constexpr int kFiles = 1000;
constexpr std::size_t kFileSize = 200'000;
constexpr int kRounds = 5;

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each round copies into a new empty folder; making and removing it is not timed.
double median_of(const fs::path& target, const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    fs::remove_all(target);
    fs::create_directories(target);
    times.push_back(seconds(work));
  }
  fs::remove_all(target);
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vantrel-copy-bench";
  const fs::path source = root / "source";
  const fs::path target = root / "target";
  std::vector<std::string> files;
  fs::create_directories(source);
  std::mt19937 rng(7);
  std::string content(kFileSize, '\0');
  for (int i = 0; i < kFiles; ++i) {
    const fs::path file = source / ("picture" + std::to_string(i) + ".jpg");
    if (!fs::exists(file)) {
      for (auto& c : content) c = static_cast<char>(rng());
      std::ofstream(file, std::ios::binary) << content;
    }
    files.push_back(file.string());
  }
  const std::string target_text = target.string();

  const double ours = median_of(target, [&] {
    for (const auto& f : files) platform::copy_into_folder(f, target_text);
  });
  const std::string cp = "cp '" + source.string() + "'/* '" + target_text + "'/";
  const double with_cp = median_of(target, [&] {
    if (std::system(cp.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
  });
  const double with_std = median_of(target, [&] {
    for (const auto& f : files) {
      fs::copy_file(f, target / fs::path(f).filename(), fs::copy_options::overwrite_existing);
    }
  });
  std::printf("%d files of %zu bytes\n", kFiles, kFileSize);
  std::printf("%-28s %10s\n", "method", "median s");
  std::printf("%-28s %10.4f\n", "copy_into_folder", ours);
  std::printf("%-28s %10.4f\n", "cp", with_cp);
  std::printf("%-28s %10.4f\n", "std::filesystem::copy_file", with_std);
  std::printf("copy_into_folder / cp: %.2fx (target at most 1.00x)\n", ours / with_cp);
  return 0;
}
