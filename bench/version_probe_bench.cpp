// Times the version probe over a 256 MB file of random bytes holding a few
// version records, against a floor program that maps the file and passes
// memchr over all of it (looking for the signature's first byte), and against
// reading the file into a new buffer first.
//
//   version_probe_bench [FILE]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/version_probe.hpp"

namespace {
namespace fs = std::filesystem;

constexpr std::size_t kSize = 256u << 20;
// Odd, so that the sorted times have one middle value: index 7 / 2 = 3, the fourth of seven.
constexpr int kRounds = 7;

// Keeps the compiler from dropping a scan whose result nobody reads.
volatile std::size_t sink = 0;

// A file already exactly kSize bytes long is kept without a look at its contents, so later runs
// skip the generation.
void lay_out(const fs::path& file) {
  if (fs::exists(file) && fs::file_size(file) == kSize) return;
  std::vector<std::uint32_t> words(kSize / 4);
  // The fixed seed gives the same bytes wherever the file is laid out afresh, which keeps runs
  // comparable.
  std::mt19937 rng(2026);
  for (auto& w : words) w = static_cast<std::uint32_t>(rng());
  auto* bytes = reinterpret_cast<std::uint8_t*>(words.data());
  // A few records: 3.1.0.0 early, 3.2.2.12 in the middle, one refused at the end.
  const std::size_t places[] = {4096, kSize / 2 + 3, kSize - 200};
  // Each row holds two version words and the word stored 32 bytes into the record. A version word
  // packs two numbers, high half first: 0x00030002, 0x0002000c reads as 3.2.2.12.
  const std::uint32_t versions[][3] = {{0x00030001, 0x00000000, 0x00040004},
                                       {0x00030002, 0x0002000c, 0x00040004},
                                       {0x00090000, 0x00000000, 0x00000001}};
  for (int i = 0; i < 3; ++i) {
    std::uint8_t* p = bytes + places[i];
    // On a little-endian machine the first field is stored as BD 04 EF FE, so a record begins with
    // the byte floor_pass looks for.
    const std::uint32_t fields[] = {0xFEEF04BD, 0x00010000, versions[i][0], versions[i][1]};
    // memcpy, because the middle place, kSize / 2 + 3, is not aligned for 32-bit words. Bytes 16
    // to 31 of the record keep their random values.
    std::memcpy(p, fields, sizeof fields);
    std::memcpy(p + 32, &versions[i][2], 4);
  }
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), kSize);
}

// Random bytes match 0xBD about once in 256, so over 2^28 bytes memchr is restarted about a
// million times; the floor includes that cost.
std::size_t floor_pass(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  struct stat st {};
  ::fstat(fd, &st);
  const auto size = static_cast<std::size_t>(st.st_size);
  auto* map =
      static_cast<const std::uint8_t*>(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
  ::close(fd);
  std::size_t hits = 0;
  const std::uint8_t* p = map;
  const std::uint8_t* end = map + size;
  while (p < end) {
    const void* found = std::memchr(p, 0xBD, static_cast<std::size_t>(end - p));
    if (found == nullptr) break;
    ++hits;
    p = static_cast<const std::uint8_t*>(found) + 1;
  }
  ::munmap(const_cast<std::uint8_t*>(map), size);
  return hits;
}

std::size_t copy_pass(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  // The buffer is allocated and zeroed inside the timed call, so each round pays for that as well
  // as for the read.
  std::vector<char> buffer(kSize);
  in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  return static_cast<std::size_t>(in.gcount());
}

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median_of(const std::function<void()>& work) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) times.push_back(seconds(work));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path file =
      argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vantrel-probe-bench.dll";
  lay_out(file);
  const std::string name = file.string();
  std::optional<std::string> version;
  floor_pass(name);  // warms the cache
  const double probe = median_of([&] { version = game::calcversioninfo(name); });
  const double floor = median_of([&] { sink = floor_pass(name); });
  const double copy = median_of([&] { sink = copy_pass(name); });
  std::printf("file: %s (%zu MB), version %s\n", name.c_str(), kSize >> 20,
              version.value_or("none").c_str());
  std::printf("%-30s %10s %10s\n", "method", "median s", "GB/s");
  // Bytes over seconds in units of 10^9, while the MB printed above are units of 2^20: 0.1 s would
  // show as 2.68 GB/s.
  std::printf("%-30s %10.4f %10.2f\n", "version probe", probe, kSize / probe / 1e9);
  std::printf("%-30s %10.4f %10.2f\n", "floor (mmap + memchr pass)", floor, kSize / floor / 1e9);
  std::printf("%-30s %10.4f %10.2f\n", "read into a new buffer", copy, kSize / copy / 1e9);
  // The ratio is printed and not enforced: the exit status is 0 on either side of the target.
  std::printf("probe / floor: %.2fx (target at most 1.30x)\n", probe / floor);
  return 0;
}
