// Times copying 1,000 pictures of 200 KB into a fresh folder: the program's
// copy (one kernel-side copy per file into a temporary name, then a rename)
// against `cp` and against std::filesystem::copy_file, in the same run; and
// the program's copy with its one flush to the disk against `cp` followed by
// `sync`.
//
// Warm, and with the page cache dropped before each round (as root).
//
//   copy_bench [FOLDER]
#include <unistd.h>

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

// Empties the page cache, so that the sources are read from the disk; only
// root may.
bool drop_caches() {
  ::sync();
  std::FILE* f = std::fopen("/proc/sys/vm/drop_caches", "w");
  if (f == nullptr) return false;
  const bool ok = std::fputs("3", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

// Each round copies into a new empty folder; making and removing it (and, when
// cold, putting everything on the disk and dropping the page cache) is not
// timed.
double median_of(const fs::path& target, const std::function<void()>& work, bool cold = false) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    fs::remove_all(target);
    fs::create_directories(target);
    if (cold) drop_caches();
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
  std::vector<std::string> names;
  fs::create_directories(source);
  std::mt19937 rng(7);
  std::string content(kFileSize, '\0');
  for (int i = 0; i < kFiles; ++i) {
    const fs::path file = source / ("picture" + std::to_string(i) + ".jpg");
    if (!fs::exists(file)) {
      for (auto& c : content) c = static_cast<char>(rng());
      std::ofstream(file, std::ios::binary) << content;
    }
    names.push_back(file.filename().string());
  }
  const std::string target_text = target.string();

  const auto from = platform::Folder::open(source.string());
  if (!from) return 1;
  const auto copy_all = [&](bool flush) {
    auto into = platform::CopyTarget::open(target_text);
    bool ok = into.has_value();
    for (const auto& name : names) ok = ok && into->copy_in(*from, name);
    if (flush) ok = ok && into->flush();
    if (!ok) std::fprintf(stderr, "copy failed\n");
  };
  const double ours = median_of(target, [&] { copy_all(false); });
  const double ours_flushed = median_of(target, [&] { copy_all(true); });
  const std::string cp = "cp '" + source.string() + "'/* '" + target_text + "'/";
  const double with_cp = median_of(target, [&] {
    if (std::system(cp.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
  });
  const std::string cp_sync = cp + " && sync";
  const double with_cp_sync = median_of(target, [&] {
    if (std::system(cp_sync.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
  });
  const bool can_drop = drop_caches();
  const double ours_cold = median_of(
      target, [&] { copy_all(false); }, true);
  const double with_cp_cold = median_of(
      target,
      [&] {
        if (std::system(cp.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
      },
      true);
  const double with_std = median_of(target, [&] {
    for (const auto& name : names) {
      fs::copy_file(source / name, target / name, fs::copy_options::overwrite_existing);
    }
  });
  std::printf("%d files of %zu bytes\n", kFiles, kFileSize);
  std::printf("%-28s %10s\n", "method", "median s");
  std::printf("%-28s %10.4f\n", "CopyTarget::copy_in", ours);
  std::printf("%-28s %10.4f\n", "cp", with_cp);
  std::printf("%-28s %10.4f\n", "std::filesystem::copy_file", with_std);
  std::printf("%-28s %10.4f\n", "copy_in + flush", ours_flushed);
  std::printf("%-28s %10.4f\n", "cp + sync", with_cp_sync);
  std::printf("%-28s %10.4f\n", "CopyTarget::copy_in, cold", ours_cold);
  std::printf("%-28s %10.4f\n", "cp, cold", with_cp_cold);
  if (!can_drop)
    std::printf("the page cache cannot be dropped (not root): the cold rows are warm\n");
  std::printf("copy_in / cp: %.2fx warm, %.2fx cold (target at most 1.00x)\n", ours / with_cp,
              ours_cold / with_cp_cold);
  std::printf("copy_in + flush / cp + sync: %.2fx (target at most 1.00x)\n",
              ours_flushed / with_cp_sync);
  return 0;
}
