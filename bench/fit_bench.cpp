// Times fitting 12 photos of 4032 x 3024 (JPEG, quality 95, about 6 MB each)
// into 1600 x 1200: the program's Qt fitter against vipsthumbnail (Debian's
// libvips-tools) and ImageMagick's mogrify, in the same run, each in a process
// of its own so that its peak memory is its own. The fitter and vipsthumbnail
// run twice: with a thread per core (the fitter as many pictures at once as
// it has workers, as the program fits them), and held to one thread. The
// fitter runs again over the same photos tagged Adobe RGB (the same scans,
// the profile put in by exiftool): what turning a copy into sRGB adds to a
// photo.
//
//   fit_bench [FOLDER]
//
// The photos are made with ImageMagick and exiftool into FOLDER (a temporary folder
// without one) on the first run and kept there.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "fitting/qt/qt_fitter.hpp"
#include "installer/fitting_workers.hpp"
#include "platform/file_bytes.hpp"

namespace {
namespace fs = std::filesystem;

constexpr int kPhotos = 12;
constexpr int kRounds = 3;

struct Measure {
  double wall = 0;  // seconds
  double cpu = 0;   // user and system seconds
  long peak_kib = 0;
  bool ok = false;
};

// Runs the command in a child and waits for that child alone, so that its
// rusage (peak resident size included) is its own.
Measure run(const std::vector<std::string>& command, const std::vector<std::string>& env = {}) {
  std::fflush(stdout);  // or the child would write out what is still buffered
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const auto& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Measure m;
  if (child < 0) return m;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return m;
  m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto secs = [](timeval t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  m.cpu = secs(usage.ru_utime) + secs(usage.ru_stime);
  m.peak_kib = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::vector<std::string> make_photos(const fs::path& folder) {
  fs::create_directories(folder);
  std::vector<std::string> photos;
  for (int i = 1; i <= kPhotos; ++i) {
    const fs::path photo = folder / ("photo" + std::to_string(i) + ".jpg");
    if (!fs::exists(photo)) {
      std::printf("making %s\n", photo.c_str());
      std::fflush(stdout);
      const std::string command = "convert -seed " + std::to_string(i) +
                                  " -size 4032x3024 plasma: -quality 95 '" + photo.string() + "'";
      if (!shell(command)) return {};
    }
    photos.push_back(photo.string());
  }
  return photos;
}

// The same photos tagged with a profile, their scans untouched.
std::vector<std::string> tagged(const std::vector<std::string>& photos, const fs::path& folder,
                                const char* profile) {
  fs::create_directories(folder);
  std::vector<std::string> out;
  for (const auto& p : photos) {
    const fs::path photo = folder / fs::path(p).filename();
    if (!fs::exists(photo)) {
      const fs::path part = folder / "part.jpg";
      fs::copy_file(p, part, fs::copy_options::overwrite_existing);
      if (!shell("exiftool -q -overwrite_original '-icc_profile<=" + std::string(profile) + "' '" +
                 part.string() + "'"))
        return {};
      fs::rename(part, photo);
    }
    out.push_back(photo.string());
  }
  return out;
}

// The child that fits: the program's fitter over each photo, each copy
// written beside the others, as many pictures in memory at a time as there
// are workers.
int fit_all(const fs::path& out, unsigned workers, int count, char** photos) {
  fitting::qt::QtFitter fitter;
  std::deque<std::future<bool>> running;
  const auto fit_one = [&](const char* photo) {
    const auto bytes = platform::FileBytes::open(photo);
    if (!bytes) return false;
    const auto copy = fitter.fit(bytes->bytes(), fitting::Format::jpeg, {1600, 1200},
                                 installer::copy_forms(game::Rules{}));
    if (!copy) return false;
    std::ofstream file(out / fs::path(photo).filename(), std::ios::binary);
    file.write(reinterpret_cast<const char*>(copy->bytes.data()),
               static_cast<std::streamsize>(copy->bytes.size()));
    return static_cast<bool>(file);
  };
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    if (running.size() >= workers) {
      ok = running.front().get() && ok;
      running.pop_front();
    }
    running.push_back(std::async(std::launch::async, fit_one, photos[i]));
  }
  for (auto& r : running) ok = r.get() && ok;
  return ok ? 0 : 1;
}

struct Contender {
  const char* name;
  std::vector<std::string> command;
  std::vector<std::string> env;
  bool copies_first = false;  // mogrify rewrites its files, so it works on copies
};

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--fit")
    return fit_all(argv[3], static_cast<unsigned>(std::atoi(argv[2])), argc - 4, argv + 4);

  for (const char* tool : {"convert", "mogrify", "vipsthumbnail", "exiftool", "djpeg", "cjpeg"}) {
    if (!shell(std::string("command -v ") + tool + " >/dev/null")) {
      std::fprintf(stderr,
                   "fit_bench: %s is missing (apt-get install imagemagick libvips-tools "
                   "libimage-exiftool-perl libjpeg-turbo-progs)\n",
                   tool);
      return 1;
    }
  }
  const fs::path folder =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vantrel-fit-bench";
  const auto photos = make_photos(folder / "photos");
  if (photos.empty()) return 1;
  constexpr const char* kAdobeRgb = "/usr/share/color/icc/ghostscript/a98.icc";
  const auto adobe_rgb = tagged(photos, folder / "adobe-rgb", kAdobeRgb);
  if (adobe_rgb.empty()) {
    std::fprintf(stderr, "fit_bench: could not tag the photos with %s (libgs-common)\n", kAdobeRgb);
    return 1;
  }
  const fs::path out = folder / "out";

  // As many at once as the program would fit here.
  const std::string workers =
      std::to_string(installer::FittingWorkers::most_for(fitting::qt::QtFitter()));
  std::printf("fitting %s pictures at once, as the program would here\n", workers.c_str());
  std::vector<std::string> ours{"/proc/self/exe", "--fit", workers, out.string()};
  std::vector<std::string> ours_alone{"/proc/self/exe", "--fit", "1", out.string()};
  std::vector<std::string> vips{"vipsthumbnail", "--size", "1600x1200", "-o",
                                (out / "%s.jpg[Q=90]").string()};
  std::vector<std::string> magick{"mogrify",   "-auto-orient", "-resize",
                                  "1600x1200", "-quality",     "90"};
  std::vector<std::string> tagged_ours{"/proc/self/exe", "--fit", workers, out.string()};
  std::vector<std::string> tagged_alone{"/proc/self/exe", "--fit", "1", out.string()};
  for (const auto& p : adobe_rgb) {
    tagged_ours.push_back(p);
    tagged_alone.push_back(p);
  }
  for (const auto& p : photos) {
    ours.push_back(p);
    ours_alone.push_back(p);
    vips.push_back(p);
    magick.push_back((out / fs::path(p).filename()).string());
  }
  // The floor: each photo decoded at libjpeg's reduced size and encoded
  // again (djpeg -scale 1/2 | cjpeg), nothing else, as many at once as the
  // program fits.
  std::string floor_list;
  for (const auto& p : photos) floor_list += "'" + p + "' ";
  std::vector<std::string> floor{
      "sh", "-c",
      "for p in " + floor_list + "; do echo \"$p\"; done | xargs -P " + workers +
          " -I{} sh -c 'djpeg -scale 1/2 \"$1\" | cjpeg -quality 90 -sample 1x1 "
          ">\"" +
          out.string() + "/$(basename \"$1\")\"' _ {}"};
  std::vector<Contender> contenders{
      {"vantrel QtFitter", ours, {}},
      {"vantrel QtFitter, 1 thread", ours_alone, {}},
      {"vipsthumbnail", vips, {}},
      {"vipsthumbnail, 1 thread", vips, {"VIPS_CONCURRENCY=1"}},
      {"mogrify", magick, {}, true},
      {"vantrel QtFitter, Adobe RGB", tagged_ours, {}},
      {"vantrel, Adobe RGB, 1 thread", tagged_alone, {}},
      {"floor: djpeg 1/2 | cjpeg", floor, {}},
  };

  std::printf("%d photos of 4032 x 3024 into 1600 x 1200, best of %d rounds\n", kPhotos, kRounds);
  std::vector<Measure> best(contenders.size());
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t c = 0; c < contenders.size(); ++c) {
      fs::remove_all(out);
      fs::create_directories(out);
      if (contenders[c].copies_first)
        for (const auto& p : photos) fs::copy_file(p, out / fs::path(p).filename());
      const Measure m = run(contenders[c].command, contenders[c].env);
      if (!m.ok) {
        std::fprintf(stderr, "fit_bench: %s failed\n", contenders[c].name);
        return 1;
      }
      if (!best[c].ok || m.wall < best[c].wall) best[c] = m;
    }
  }
  fs::remove_all(out);

  const Measure& reference = best[2];
  std::printf("%-28s %8s %8s %10s %12s %12s\n", "", "wall s", "cpu s", "peak MiB", "wall/vips",
              "peak/vips");
  for (std::size_t c = 0; c < contenders.size(); ++c) {
    const Measure& m = best[c];
    std::printf("%-28s %8.2f %8.2f %10.1f %11.2fx %11.2fx\n", contenders[c].name, m.wall, m.cpu,
                static_cast<double>(m.peak_kib) / 1024.0, m.wall / reference.wall,
                static_cast<double>(m.peak_kib) / static_cast<double>(reference.peak_kib));
  }
  const Measure& floor_measure = best[7];
  std::printf("against the floor: untagged %.2fx, tagged %.2fx; tagged %.2fx untagged\n",
              best[0].wall / floor_measure.wall, best[5].wall / floor_measure.wall,
              best[5].wall / best[0].wall);
  std::printf("turning a copy into sRGB adds %.1f ms a photo on one thread (%.1f ms of cpu)\n",
              (best[6].wall - best[1].wall) * 1000 / kPhotos,
              (best[6].cpu - best[1].cpu) * 1000 / kPhotos);
  return 0;
}
