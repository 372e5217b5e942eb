// Times the picture survey over folders of 1,000 and 10,000 mixed files (and
// 100,000 with --large), warm and with the page cache dropped before each run,
// against a floor program that does the least any survey must do per entry
// (one open, one 4 KiB read, one close, one size query), against the same floor
// with a window of files opened ahead and their first bytes announced to the
// kernel, against the same floor with the window's opens and reads through the
// system's queue (io_uring), and against ImageMagick's `identify -ping`.
//
//   survey_bench [ROOT] [--large] [--no-identify] [--tree]
//   survey_bench --whole-process FOLDER
//   survey_bench --once FOLDER | --once-floor FOLDER
//
// --whole-process times the warm survey of FOLDER (one folder, or a tree as
// --tree lays out) and a floor that makes the survey's own opens and reads as
// whole processes (fork, work, exit), in pairs on one pinned core, and gives
// their wall and user CPU times, medians of 41 pairs: what a user's start of
// the program pays, start and exit included.
//
// With --tree, also a tree of 10,000 such files in 100 folders of 100 inside
// one (as a phone's DCIM), surveyed with the folders inside, against the
// floor that lists each folder and makes the same opens and reads in the same
// order.
//
// The folders are laid out under ROOT on first use from real pictures (JPEGs
// half of which carry a ~30 KB Exif block with a thumbnail before the frame
// header, PNGs some with a 40 KB text chunk before IDAT, BMPs, a few junk
// files) and reused afterwards. Warm timings are medians of seven runs, cold
// ones of five. Dropping the cache needs root; without it the bench says so.
#include <dirent.h>
#include <fcntl.h>
#include <liburing.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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
#include <utility>
#include <vector>

#include "game/pictures.hpp"
#include "imaging/formats/format_table.hpp"
#include "imaging/header_reader.hpp"
#include "imaging/picture_layer.hpp"
#include "installer/survey.hpp"

namespace {
namespace fs = std::filesystem;

constexpr int kWarmRounds = 7;
constexpr int kColdRounds = 5;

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

void lay_out(const fs::path& folder, int files, const std::vector<std::string>& seeds) {
  if (fs::exists(folder / ".complete")) return;
  fs::create_directories(folder);
  // Per hundred files: 45 JPEGs (half with the Exif block), 30 PNGs (a third
  // with the large text chunk), 22 BMPs, 2 junk files named .jpg, 1 text file.
  for (int i = 0; i < files; ++i) {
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

// The folder's entries in listing order, without the bench's own marker.
std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  return names;
}

// The floor: list, then per entry one open, one 4 KiB read, one close and one
// size query, with nothing examined.
//
// With a window, the entries up to window ahead of the one being read are
// opened and their first 4 KiB announced to the kernel, so that the disk has
// several reads to serve at once. keep_open holds those files open until
// their turn; otherwise each is closed right after its announcement and opened
// again at its turn (the kernel's read goes on after the close).
enum class Ahead { none, keep_open, reopen };

std::uint64_t floor_pass(const std::string& folder, Ahead ahead, std::size_t window) {
  std::uint64_t total = 0;
  const std::vector<std::string> names = listing(folder);
  const auto path_of = [&](std::size_t i) { return folder + "/" + names[i]; };
  std::vector<int> ring(window == 0 ? 1 : window, -1);
  std::size_t announced = 0;
  char buffer[4096];
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (ahead != Ahead::none) {
      for (; announced < names.size() && announced < i + window; ++announced) {
        const int fd = ::open(path_of(announced).c_str(), O_RDONLY);
        if (fd >= 0) ::posix_fadvise(fd, 0, 4096, POSIX_FADV_WILLNEED);
        if (ahead == Ahead::reopen) {
          if (fd >= 0) ::close(fd);
        } else {
          ring[announced % window] = fd;
        }
      }
    }
    const std::string path = path_of(i);
    int fd = -1;
    if (ahead == Ahead::keep_open) {
      fd = std::exchange(ring[i % window], -1);
    } else {
      fd = ::open(path.c_str(), O_RDONLY);
    }
    if (fd < 0) continue;
    total += static_cast<std::uint64_t>(::read(fd, buffer, sizeof buffer));
    ::close(fd);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) total += static_cast<std::uint64_t>(st.st_size);
  }
  return total;
}

// The floor with a window of opens and 4 KiB reads in the system's queue: each
// entry's open is asked for window entries ahead, its read as soon as the
// open is done; the entry whose turn it is is waited for, then its size is
// asked and it is closed.
std::uint64_t queue_floor_pass(const std::string& folder, std::size_t window) {
  std::uint64_t total = 0;
  const std::vector<std::string> names = listing(folder);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  io_uring ring{};
  if (io_uring_queue_init(static_cast<unsigned>(window), &ring, 0) != 0) {
    ::close(dir);
    return 0;
  }
  struct Slot {
    int fd = -1;
    bool done = false;
    std::int32_t read = 0;
    char buffer[4096];
  };
  std::vector<Slot> slots(window);
  std::size_t asked = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (; asked < names.size() && asked < i + window; ++asked) {
      Slot& slot = slots[asked % window];
      slot = Slot{};
      io_uring_sqe* sqe = io_uring_get_sqe(&ring);
      io_uring_prep_openat(sqe, dir, names[asked].c_str(), O_RDONLY | O_CLOEXEC, 0);
      io_uring_sqe_set_data64(sqe, asked * 2);
    }
    io_uring_submit(&ring);
    while (!slots[i % window].done) {
      io_uring_cqe* cqe = nullptr;
      if (io_uring_wait_cqe(&ring, &cqe) != 0) continue;
      const std::uint64_t data = io_uring_cqe_get_data64(cqe);
      Slot& slot = slots[(data / 2) % window];
      if (data % 2 == 0 && cqe->res >= 0) {
        slot.fd = cqe->res;
        io_uring_sqe* sqe = io_uring_get_sqe(&ring);
        io_uring_prep_read(sqe, slot.fd, slot.buffer, sizeof slot.buffer, 0);
        io_uring_sqe_set_data64(sqe, data + 1);
        io_uring_submit(&ring);
      } else {
        slot.read = data % 2 == 1 ? cqe->res : 0;
        slot.done = true;
      }
      io_uring_cqe_seen(&ring, cqe);
    }
    Slot& slot = slots[i % window];
    if (slot.fd < 0) continue;
    total += static_cast<std::uint64_t>(std::max<std::int32_t>(slot.read, 0));
    struct stat st {};
    if (::fstat(slot.fd, &st) == 0) total += static_cast<std::uint64_t>(st.st_size);
    ::close(slot.fd);
  }
  io_uring_queue_exit(&ring);
  ::close(dir);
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

// Empties the page cache, so that the next read goes to the disk; only root
// may.
bool drop_caches() {
  ::sync();
  const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
  if (fd < 0) return false;
  const bool ok = ::write(fd, "3", 1) == 1;
  ::close(fd);
  return ok;
}

// The median times of rounds runs of each piece of work, the pieces taking
// turns within each round so that a change in the machine's load meets them
// all alike; each run follows a drop of the page cache when cold, and one
// untimed run of every piece when warm.
std::vector<double> timed(bool cold, int rounds, const std::vector<std::function<void()>>& work) {
  std::vector<std::vector<double>> times(work.size());
  if (!cold) {
    for (const auto& piece : work) piece();
  }
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < work.size(); ++i) {
      if (cold) drop_caches();
      times[i].push_back(seconds(work[i]));
    }
  }
  std::vector<double> medians;
  for (auto& t : times) medians.push_back(median(t));
  return medians;
}

// The peak memory of one survey of the folder, in a process of its own, so
// that one folder's figure owes nothing to the folders before it; and the
// peak of a process that only starts, for comparison.
long survey_peak_kib(const std::string& folder, const std::vector<std::string>& allowed, bool run) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (run) {
      const auto result = installer::survey(folder, allowed);
      ::_exit(result.goodfiles.empty() ? 1 : 0);
    }
    ::_exit(0);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) return -1;
  return usage.ru_maxrss;
}

// The floor over a tree of folders: each folder listed in its turn and its
// files read as floor_pass reads one folder's.
std::uint64_t tree_floor_pass(const std::string& tree) {
  std::uint64_t total = 0;
  for (const std::string& folder : listing(tree)) {
    total += floor_pass(tree + "/" + folder, Ahead::none, 0);
  }
  return total;
}

void time_tree(const fs::path& root, const std::vector<std::string>& seeds,
               const std::vector<std::string>& allowed) {
  const fs::path tree = root / "tree-100x100";
  if (!fs::exists(tree / ".complete")) {
    for (int folder = 0; folder < 100; ++folder) {
      char name[16];
      std::snprintf(name, sizeof name, "%03dAPPLE", 100 + folder);
      lay_out(tree / name, 100, seeds);
    }
    std::ofstream(tree / ".complete") << "laid out\n";
  }
  const std::string text = tree.string();
  std::printf("%-8s %-5s %9s %9s %8s\n", "tree", "cache", "survey s", "floor s", "/floor");
  for (const bool cold : {false, true}) {
    installer::SurveyResult result;
    const auto t =
        timed(cold, cold ? kColdRounds : kWarmRounds,
              {[&] { result = installer::survey(text, allowed); }, [&] { tree_floor_pass(text); }});
    std::printf("%-8s %-5s %9.4f %9.4f %7.2fx  (%zu pictures inside)\n", "100x100",
                cold ? "cold" : "warm", t[0], t[1], t[0] / t[1], result.count_inside());
  }
}

// The reads the survey makes of one file, in order: found by running the
// picture layer, as the survey runs it, over the file's bytes in memory.
class RecordingSource final : public imaging::ByteSource {
 public:
  explicit RecordingSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
    reads.emplace_back(offset, into.size());
    return imaging::MemorySource(bytes_).read_at(offset, into);
  }
  std::vector<std::pair<std::uint64_t, std::size_t>> reads;

 private:
  std::span<const std::uint8_t> bytes_;
};

struct FileReads {
  std::string name;
  std::vector<std::pair<std::uint64_t, std::size_t>> reads;
};

struct FolderReads {
  std::string path;
  std::vector<FileReads> files;
};

// What the survey reads of a folder (and, for a tree, of each folder inside
// it): the files it opens, those whose names it examines, and the ranges it
// reads of each.
std::vector<FolderReads> survey_reads(const std::string& top,
                                      const std::vector<std::string>& allowed) {
  std::vector<std::string> examined = allowed;
  const std::vector<std::string> other_forms = game::other_form_extensions();
  examined.insert(examined.end(), other_forms.begin(), other_forms.end());
  const auto wanted = [&](const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = name.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::ranges::find(examined, extension) != examined.end();
  };
  std::vector<std::string> folders{top};
  const std::vector<std::string> names = listing(top);
  if (!names.empty() && fs::is_directory(fs::path(top) / names.front())) {
    folders.clear();
    for (const std::string& name : names) folders.push_back(top + "/" + name);
  }
  std::vector<FolderReads> plan;
  for (const std::string& folder : folders) {
    FolderReads reads{folder, {}};
    for (const std::string& name : listing(folder)) {
      if (!wanted(name)) continue;
      const std::string bytes = read_all(fs::path(folder) / name);
      RecordingSource source(
          std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      // As the survey tells them: the other forms from the header reader's
      // first bytes, no read of their own.
      imaging::HeaderReader reader(source);
      if (!imaging::picture_layer().identify(reader)) imaging::other_form(reader.start());
      reads.files.push_back({name, std::move(source.reads)});
    }
    plan.push_back(std::move(reads));
  }
  return plan;
}

// The floor that makes the survey's own reads: each folder listed, then each
// file the survey opens opened by its name in the folder, its size asked, the
// same ranges read in the same order, and closed; nothing examined.
std::uint64_t same_reads_pass(const std::vector<FolderReads>& plan) {
  std::uint64_t total = 0;
  char buffer[4096];
  for (const FolderReads& folder : plan) {
    total += listing(folder.path).size();
    const int dir = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) continue;
    for (const FileReads& file : folder.files) {
      const int fd = ::openat(dir, file.name.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st {};
      if (::fstat(fd, &st) == 0) total += static_cast<std::uint64_t>(st.st_size);
      for (const auto& [offset, length] : file.reads) {
        const ssize_t n =
            ::pread(fd, buffer, std::min(length, sizeof buffer), static_cast<off_t>(offset));
        if (n > 0) total += static_cast<std::uint64_t>(n);
      }
      ::close(fd);
    }
    ::close(dir);
  }
  return total;
}

// The first core the bench may run on (taskset, a container): where each
// whole process is pinned. Core 0 may be one it was not given.
int first_allowed_core() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &allowed)) return cpu;
  }
  return 0;
}

// What one process took, timed from outside.
struct ProcessTimes {
  double wall = 0;
  double user = 0;
  double system = 0;
  long faults = 0;  // minor page faults
};

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// One process that does the work pinned to the first allowed core.
ProcessTimes one_process(const std::function<void()>& work) {
  static const int core = first_allowed_core();
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    ::sched_setaffinity(0, sizeof one, &one);
    work();
    ::_exit(0);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {wall, seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_minflt};
}

int whole_process(const std::string& folder, const std::vector<std::string>& allowed) {
  constexpr int kPairs = 41;
  // Each figure's median over the pairs.
  struct Medians {
    std::vector<ProcessTimes> runs;
    double of(double ProcessTimes::*figure) const {
      std::vector<double> values;
      for (const ProcessTimes& run : runs) values.push_back(run.*figure);
      return median(values);
    }
    double faults() const {
      std::vector<double> values;
      for (const ProcessTimes& run : runs) values.push_back(static_cast<double>(run.faults));
      return median(values);
    }
  } surveys, floors;
  const auto survey_work = [&] { installer::survey(folder, allowed); };
  const std::vector<FolderReads> plan = survey_reads(folder, allowed);
  std::size_t files = 0, reads = 0;
  for (const FolderReads& in : plan) {
    files += in.files.size();
    for (const FileReads& file : in.files) reads += file.reads.size();
  }
  const auto floor_work = [&] { same_reads_pass(plan); };
  // The earlier floor too, for comparison: by path, one 4 KiB read a file.
  const bool tree = plan.size() > 1;
  std::vector<double> first_read_wall;
  const auto first_read_work = [&] {
    if (tree) {
      tree_floor_pass(folder);
    } else {
      floor_pass(folder, Ahead::none, 0);
    }
  };
  one_process(survey_work);
  one_process(floor_work);
  for (int pair = 0; pair < kPairs; ++pair) {
    surveys.runs.push_back(one_process(survey_work));
    floors.runs.push_back(one_process(floor_work));
    first_read_wall.push_back(one_process(first_read_work).wall);
  }
  std::printf("whole processes, warm, pinned to one core, medians of %d pairs\n", kPairs);
  std::printf(
      "  the floor lists %zu folders, opens the %zu files the survey opens and makes\n"
      "  its %zu reads of them\n",
      plan.size(), files, reads);
  for (const auto& [name, runs] : {std::pair{"survey:", &surveys}, std::pair{"floor: ", &floors}}) {
    std::printf("  %s %.4f s wall, %.4f s user, %.4f s system, %.0f page faults\n", name,
                runs->of(&ProcessTimes::wall), runs->of(&ProcessTimes::user),
                runs->of(&ProcessTimes::system), runs->faults());
  }
  const auto ratio = [&](double ProcessTimes::*figure) {
    return surveys.of(figure) / floors.of(figure);
  };
  std::printf("  survey / floor: %.2fx wall (target at most 1.10x), %.2fx user, %.2fx system\n",
              ratio(&ProcessTimes::wall), ratio(&ProcessTimes::user), ratio(&ProcessTimes::system));
  std::printf("  (the floor by path with one 4 KiB read a file: %.4f s wall; survey / it %.2fx)\n",
              median(first_read_wall), surveys.of(&ProcessTimes::wall) / median(first_read_wall));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path root = fs::temp_directory_path() / "vantrel-survey-bench";
  bool run_identify = true;
  bool large = false;
  bool tree = false;
  if (argc == 3 && std::string_view(argv[1]) == "--whole-process") {
    return whole_process(argv[2], {".bmp", ".jpg", ".jpeg", ".png"});
  }
  // One survey, or one pass of its floor, and nothing else: for strace and
  // perf to look at.
  if (argc == 3 && std::string_view(argv[1]) == "--once") {
    const std::vector<std::string> allowed{".bmp", ".jpg", ".jpeg", ".png"};
    const auto result = installer::survey(argv[2], allowed);
    std::printf("%zu pictures\n", result.goodfiles.size() - result.count_inside());
    return 0;
  }
  if (argc == 3 && std::string_view(argv[1]) == "--once-floor") {
    const auto plan = survey_reads(argv[2], {".bmp", ".jpg", ".jpeg", ".png"});
    std::printf("%llu bytes\n", static_cast<unsigned long long>(same_reads_pass(plan)));
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--tree") {
      tree = true;
    } else if (arg == "--no-identify") {
      run_identify = false;
    } else if (arg == "--large") {
      large = true;
    } else {
      root = arg;
    }
  }
  std::vector<int> sizes{1'000, 10'000};
  if (large) sizes.push_back(100'000);
  std::vector<std::string> seeds;
  for (const int files : sizes) {
    const fs::path folder = root / ("files-" + std::to_string(files));
    if (!fs::exists(folder / ".complete") && seeds.empty()) seeds = make_seeds(root / "seeds");
    lay_out(folder, files, seeds);
  }
  const bool can_drop = drop_caches();
  if (!can_drop) {
    std::printf("the page cache cannot be dropped (not root): the cold rows are warm\n");
  }
  const std::vector<std::string> allowed{".bmp", ".jpg", ".jpeg", ".png"};
  const std::size_t window = installer::kSurveyWindow;
  std::printf("window: %zu files ahead; cold runs drop the page cache before each run\n", window);
  std::printf("%-8s %-5s %9s %9s %9s %9s %9s %8s %8s %8s\n", "files", "cache", "survey s",
              "floor s", "win s", "reopen s", "queue s", "/floor", "/win", "/queue");
  for (const int files : sizes) {
    const std::string text = (root / ("files-" + std::to_string(files))).string();
    for (const bool cold : {false, true}) {
      const int rounds = cold ? kColdRounds : kWarmRounds;
      installer::SurveyResult result;
      const auto t = timed(cold, rounds,
                           {[&] { result = installer::survey(text, allowed); },
                            [&] { floor_pass(text, Ahead::none, 0); },
                            [&] { floor_pass(text, Ahead::keep_open, window); },
                            [&] { floor_pass(text, Ahead::reopen, window); },
                            [&] { queue_floor_pass(text, window); }});
      const double survey_s = t[0], floor_s = t[1], window_s = t[2], reopen_s = t[3],
                   queue_s = t[4];
      std::printf("%-8d %-5s %9.4f %9.4f %9.4f %9.4f %9.4f %7.2fx %7.2fx %7.2fx\n", files,
                  cold ? "cold" : "warm", survey_s, floor_s, window_s, reopen_s, queue_s,
                  survey_s / floor_s, survey_s / window_s, survey_s / queue_s);
    }
  }
  if (tree) {
    if (seeds.empty()) seeds = make_seeds(root / "seeds");
    time_tree(root, seeds, allowed);
  }
  std::printf("targets: cold survey at most 0.50x the floor at 10000 files, warm at most 1.10x\n");
  std::printf("peak memory of one survey in a process of its own (a bare process: %ld KiB):\n",
              survey_peak_kib(root.string(), allowed, false));
  for (const int files : sizes) {
    const std::string text = (root / ("files-" + std::to_string(files))).string();
    std::printf("  %7d files: %ld KiB\n", files, survey_peak_kib(text, allowed, true));
  }

  if (run_identify) {
    // identify stops at the first file that is no picture: it is given the
    // pictures alone, what it read is counted by the sizes it printed, and
    // its time a file is set against the survey's.
    constexpr int kFiles = 10000;
    const std::string text = (root / ("files-" + std::to_string(kFiles))).string();
    const double survey_s =
        timed(false, kWarmRounds, {[&] { installer::survey(text, allowed); }})[0];
    const std::string command =
        "cd '" + text +
        "' && ls | grep -v '^junk' | xargs identify -ping -format '%w %h\\n' 2>/dev/null";
    long read = 0;
    const double identify_s = seconds([&] {
      read = 0;
      if (FILE* out = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, out) != nullptr) ++read;
        ::pclose(out);
      }
    });
    if (read == 0) {
      std::printf("identify -ping read nothing (imagemagick)\n");
    } else {
      const double per_file = (identify_s / static_cast<double>(read)) / (survey_s / kFiles);
      std::printf(
          "identify -ping, %d files warm: it read %ld of them in %.4f s; %.0fx the "
          "survey's time a file (target at least 100x)\n",
          kFiles, read, identify_s, per_file);
    }
  }
  return 0;
}
