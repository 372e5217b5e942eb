// Times copying pictures into a fresh folder: the program's copy (each picture
// under a temporary name, then all renamed to their own names) against the
// system's plain copies in the same run. On Linux those are `cp`, `cp`
// followed by `sync`, and std::filesystem::copy_file; the program's copy is
// timed with and without its flushes to the disk (one before the renames, one
// of the folder after them). On Windows, where every copy is flushed before it
// takes its name, they are CopyFileW and std::filesystem::copy_file. On Linux
// each is timed warm and again with the page cache dropped before each round
// (as root).
//
//   copy_bench [--files N] [--bytes B] [--rounds R] [FOLDER]
//
// By default 1,000 pictures of 200 KB, median of 5 rounds. The source
// pictures stay in FOLDER/source-N-B for the next run, and one made on Linux
// serves a Windows run under Wine too (scripts/bench_windows.sh).
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/copy_target.hpp"
#include "platform/fs.hpp"

namespace {
namespace fs = std::filesystem;

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Empties the page cache, so that the sources are read from the disk; only
// root may.
bool drop_caches() {
#ifdef _WIN32
  return false;
#else
  ::sync();
  std::FILE* f = std::fopen("/proc/sys/vm/drop_caches", "w");
  if (f == nullptr) return false;
  const bool ok = std::fputs("3", f) >= 0;
  return std::fclose(f) == 0 && ok;
#endif
}

// Each round copies into a new empty folder with each piece of work in turn,
// so that a change in the machine's load meets them all alike; making and
// removing the folder, putting what earlier pieces wrote on the disk (so that
// its writing does not fall into the next piece's time) and, when cold,
// dropping the page cache are not timed. The median time of each piece.
std::vector<double> medians_of(int rounds, const fs::path& target,
                               const std::vector<std::function<void()>>& pieces,
                               bool cold = false) {
  std::vector<std::vector<double>> times(pieces.size());
  for (int i = 0; i < rounds; ++i) {
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      fs::remove_all(target);
      fs::create_directories(target);
#ifndef _WIN32
      ::sync();
#endif
      if (cold) drop_caches();
      times[k].push_back(seconds(pieces[k]));
    }
  }
  fs::remove_all(target);
  std::vector<double> medians;
  for (auto& t : times) {
    std::sort(t.begin(), t.end());
    medians.push_back(t[t.size() / 2]);
  }
  return medians;
}

void report(std::string_view method, double median) {
  std::printf("%-28s %10.4f\n", std::string(method).c_str(), median);
}

}  // namespace

int main(int argc, char** argv) {
  long files = 1000;
  long bytes = 200'000;
  int rounds = 5;
  fs::path root = fs::temp_directory_path() / "vantrel-copy-bench";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--files" && has_value) {
      files = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--bytes" && has_value) {
      bytes = std::strtol(argv[++i], nullptr, 10);
    } else if (arg == "--rounds" && has_value) {
      rounds = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
    } else if (!arg.starts_with("--")) {
      root = fs::path(argv[i]);
    } else {
      std::fprintf(stderr, "usage: copy_bench [--files N] [--bytes B] [--rounds R] [FOLDER]\n");
      return 2;
    }
  }
  if (files < 1 || bytes < 0 || rounds < 1) return 2;

  const fs::path source = root / ("source-" + std::to_string(files) + "-" + std::to_string(bytes));
  const fs::path target = root / "target";
  std::vector<std::string> names;
  fs::create_directories(source);
  std::mt19937 rng(7);
  std::string content(static_cast<std::size_t>(bytes), '\0');
  for (long i = 0; i < files; ++i) {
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
  // What the survey saw of each picture, as the run hands it to the copy.
  std::vector<platform::FileSeen> seen;
  for (const auto& name : names) {
    const auto file = from->open_file(name);
    seen.push_back(file ? file->seen() : platform::FileSeen{});
  }
  const auto copy_all = [&](bool flush) {
    auto into = platform::CopyTarget::open(target_text);
    bool ok = into.has_value();
    // As the run copies: each next picture named.
    for (std::size_t i = 0; i < names.size(); ++i) {
      const bool last = i + 1 == names.size();
      ok = ok && into->copy_in(*from, names[i], seen[i], {}, last ? nullptr : &*from,
                               last ? std::string_view() : std::string_view(names[i + 1])) ==
                     platform::CopyTarget::Copied::yes;
    }
    ok = ok && into->finish(flush).copied == platform::CopyTarget::Copied::yes;
    if (!ok) std::fprintf(stderr, "copy failed\n");
  };
  const auto with_std = [&] {
    for (const auto& name : names) {
      fs::copy_file(source / name, target / name, fs::copy_options::overwrite_existing);
    }
  };

  std::printf("%ld files of %ld bytes, median of %d rounds\n", files, bytes, rounds);
  std::printf("%-28s %10s\n", "method", "median s");
#ifdef _WIN32
  const auto t =
      medians_of(rounds, target,
                 {[&] { copy_all(true); },
                  [&] {
                    for (const auto& name : names) {
                      if (!::CopyFileW((source / name).c_str(), (target / name).c_str(), FALSE)) {
                        std::fprintf(stderr, "CopyFileW failed\n");
                      }
                    }
                  },
                  with_std});
  report("copy_in + flush", t[0]);
  report("CopyFileW", t[1]);
  report("std::filesystem::copy_file", t[2]);
#else
  const std::string cp = "cp '" + source.string() + "'/* '" + target_text + "'/";
  const auto run = [](const std::string& command) {
    return [command] {
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "%s failed\n", command.c_str());
    };
  };
  const auto warm = medians_of(
      rounds, target,
      {[&] { copy_all(true); }, [&] { copy_all(false); }, run(cp), run(cp + " && sync"), with_std});
  report("copy_in + flush", warm[0]);
  report("CopyTarget::copy_in", warm[1]);
  report("cp", warm[2]);
  report("cp + sync", warm[3]);
  report("std::filesystem::copy_file", warm[4]);
  const bool can_drop = drop_caches();
  const auto cold = medians_of(
      rounds, target,
      {[&] { copy_all(false); }, run(cp), [&] { copy_all(true); }, run(cp + " && sync")}, true);
  report("CopyTarget::copy_in, cold", cold[0]);
  report("cp, cold", cold[1]);
  report("copy_in + flush, cold", cold[2]);
  report("cp + sync, cold", cold[3]);
  if (!can_drop)
    std::printf("the page cache cannot be dropped (not root): the cold rows are warm\n");
  std::printf("copy_in / cp: %.2fx warm (target at most 1.05x), %.2fx cold (at most 0.80x)\n",
              warm[1] / warm[2], cold[0] / cold[1]);
  std::printf(
      "copy_in + flush / cp + sync: %.2fx warm (target at most 1.05x), %.2fx cold (at most "
      "0.80x)\n",
      warm[0] / warm[3], cold[2] / cold[3]);
#endif
  return 0;
}
