#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/internal/cgroup_quota_linux.hpp"
#include "platform/usable_cores.hpp"

namespace platform {
namespace internal {
namespace {

// The control groups' files are a line or a few; anything longer is not one.
// (read_file goes by the size a file says it has, which the kernel's own
// files do not say: /proc's are of size 0.)
constexpr std::streamsize kLongestFile = 64 * 1024;

std::optional<std::string> small_file(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<std::size_t>(kLongestFile) + 1, '\0');
  in.read(text.data(), kLongestFile + 1);
  const std::streamsize got = in.gcount();
  if (got > kLongestFile) return std::nullopt;
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::optional<std::int64_t> number(std::istream& in) {
  std::int64_t value = 0;
  if (!(in >> value)) return std::nullopt;
  return value;
}

// Whole processors for quota over period, rounded up; 0 for no cap.
unsigned cores_for(std::int64_t quota, std::int64_t period) {
  if (quota <= 0 || period <= 0) return 0;
  const std::int64_t cores = quota / period + (quota % period != 0 ? 1 : 0);
  return static_cast<unsigned>(std::min<std::int64_t>(cores, std::numeric_limits<unsigned>::max()));
}

// Version 2: "max 100000" (no cap) or "150000 100000".
unsigned cap_v2(const std::filesystem::path& group) {
  const auto text = small_file(group / "cpu.max");
  if (!text) return 0;
  std::istringstream in(*text);
  std::string quota;
  if (!(in >> quota) || quota == "max") return 0;
  std::istringstream quota_in(quota);
  const auto q = number(quota_in);
  const auto period = number(in);
  return q && period ? cores_for(*q, *period) : 0;
}

// Version 1: cpu.cfs_quota_us (-1 for no cap) over cpu.cfs_period_us.
unsigned cap_v1(const std::filesystem::path& group) {
  const auto quota_text = small_file(group / "cpu.cfs_quota_us");
  const auto period_text = small_file(group / "cpu.cfs_period_us");
  if (!quota_text || !period_text) return 0;
  std::istringstream quota_in(*quota_text);
  std::istringstream period_in(*period_text);
  const auto quota = number(quota_in);
  const auto period = number(period_in);
  return quota && period ? cores_for(*quota, *period) : 0;
}

// The tightest cap of the group at `mount`/`path` and every group above it
// up to the mount itself.
unsigned tightest(const std::filesystem::path& mount, std::string_view path,
                  unsigned (*cap)(const std::filesystem::path&)) {
  std::filesystem::path relative = std::filesystem::path(path).relative_path().lexically_normal();
  if (!relative.empty() && *relative.begin() == "..") return 0;
  unsigned tightest_cap = 0;
  for (;;) {
    const unsigned here = cap(mount / relative);
    if (here != 0) tightest_cap = tightest_cap == 0 ? here : std::min(tightest_cap, here);
    if (relative.empty() || relative == ".") break;
    relative = relative.parent_path();
  }
  return tightest_cap;
}

bool names_cpu(std::string_view controllers) {
  while (!controllers.empty()) {
    const std::size_t comma = controllers.find(',');
    if (controllers.substr(0, comma) == "cpu") return true;
    if (comma == std::string_view::npos) break;
    controllers.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

unsigned cores_of_quota(std::string_view self_cgroup, const std::filesystem::path& root) {
  unsigned found = 0;
  const auto keep = [&found](unsigned cap) {
    if (cap != 0) found = found == 0 ? cap : std::min(found, cap);
  };
  // Each line: "hierarchy-ID:controllers:path"; version 2's is "0::path".
  while (!self_cgroup.empty()) {
    const std::size_t end = self_cgroup.find('\n');
    const std::string_view line = self_cgroup.substr(0, end);
    self_cgroup.remove_prefix(end == std::string_view::npos ? self_cgroup.size() : end + 1);
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first);
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const std::string_view path = line.substr(second + 1);
    if (path.empty() || path.front() != '/') continue;
    if (id == "0" && controllers.empty()) {
      keep(tightest(root, path, cap_v2));
    } else if (names_cpu(controllers)) {
      // Mounted under its controllers' names, "cpu,cpuacct" or "cpu".
      for (const std::string_view mount :
           {std::string_view("cpu,cpuacct"), std::string_view("cpu")}) {
        if (std::filesystem::exists(root / mount)) {
          keep(tightest(root / mount, path, cap_v1));
          break;
        }
      }
    }
  }
  return found;
}

}  // namespace internal

unsigned usable_cores() {
  unsigned cores = 0;
  // A set large enough for any machine the system runs on.
  for (int size = 1024; size <= 1 << 16 && cores == 0; size *= 4) {
    cpu_set_t* set = CPU_ALLOC(static_cast<unsigned>(size));
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<unsigned>(size));
    CPU_ZERO_S(bytes, set);
    if (sched_getaffinity(0, bytes, set) == 0)
      cores = static_cast<unsigned>(CPU_COUNT_S(bytes, set));
    const bool too_small = cores == 0 && errno == EINVAL;
    CPU_FREE(set);
    if (!too_small) break;
  }
  if (cores == 0) cores = std::max(1u, std::thread::hardware_concurrency());
  if (const auto self = internal::small_file("/proc/self/cgroup")) {
    const unsigned quota = internal::cores_of_quota(*self, "/sys/fs/cgroup");
    if (quota != 0) cores = std::min(cores, quota);
  }
  return std::max(1u, cores);
}

}  // namespace platform
