/*
 * Checks the processor count from two sides. One test narrows the calling thread's real affinity
 * and expects usable_cores to follow, within any quota the machine itself imposes. The others lay
 * out control group files in a temporary folder and hand cores_of_quota that folder with a made-up
 * text in the form of /proc/self/cgroup, so their results do not depend on the machine's own
 * groups.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal/cgroup_quota_linux.hpp"
#include "platform/usable_cores.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The processors the calling thread may run on now.
std::vector<int> allowed_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  // A cpu_set_t has a fixed size; where the kernel needs a larger one the call fails, and the
  // empty list stops the test at its first assertion.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

void allow_only(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int cpu : cpus) CPU_SET(cpu, &set);
  ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

// What taskset and a container's processor list give the program is what it
// counts, not the machine's processors.
TEST(UsableCoresTest, CountsTheProcessorsTheProcessMayRunOn) {
  const std::vector<int> before = allowed_cpus();
  ASSERT_FALSE(before.empty());
  std::ifstream self("/proc/self/cgroup");
  const std::string cgroup((std::istreambuf_iterator<char>(self)),
                           std::istreambuf_iterator<char>());
  const unsigned quota = internal::cores_of_quota(cgroup, "/sys/fs/cgroup");
  // A quota of 0 means no cap. With a real quota of 2, a thread allowed three processors is still
  // expected to count 2.
  const auto capped = [quota](unsigned n) { return quota == 0 ? n : std::min(n, quota); };

  EXPECT_EQ(usable_cores(), capped(static_cast<unsigned>(before.size())));
  for (std::size_t n = 1; n <= std::min<std::size_t>(3, before.size()); ++n) {
    SCOPED_TRACE(n);
    allow_only({before.begin(), before.begin() + static_cast<std::ptrdiff_t>(n)});
    EXPECT_EQ(usable_cores(), capped(static_cast<unsigned>(n)));
  }
  // Affinity outlasts the test, so the thread gets its first set back for whatever runs after it.
  allow_only(before);
}

class CgroupQuotaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/cgroups-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root_ = name;
  }
  void TearDown() override { fs::remove_all(root_); }
  void write(const fs::path& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  fs::path root_;
};

TEST_F(CgroupQuotaTest, VersionTwoTakesTheTightestOfTheGroupAndThoseAboveIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    unsigned cores;
  };
  // A result of 0 stands for no cap, which unreadable values give too. 150000 over 100000 is 1
  // with a remainder, hence 2; 20000 over 100000 is 0 with a remainder, hence 1. The 70000 digits
  // exceed the 65536 bytes a file may have.
  const std::vector<Case> cases = {
      {"no cap", {{"app/run/cpu.max", "max 100000\n"}}, 0},
      {"one and a half, rounded up", {{"app/run/cpu.max", "150000 100000\n"}}, 2},
      {"exactly three", {{"app/run/cpu.max", "300000 100000\n"}}, 3},
      {"less than one", {{"app/run/cpu.max", "20000 100000\n"}}, 1},
      {"a parent tighter",
       {{"app/cpu.max", "100000 100000\n"}, {"app/run/cpu.max", "400000 100000\n"}},
       1},
      {"the group tighter",
       {{"app/cpu.max", "800000 100000\n"}, {"app/run/cpu.max", "200000 100000\n"}},
       2},
      {"no file", {}, 0},
      {"damaged", {{"app/run/cpu.max", "lots\n"}}, 0},
      {"a period of nothing", {{"app/run/cpu.max", "100000 0\n"}}, 0},
      {"a negative quota", {{"app/run/cpu.max", "-5 100000\n"}}, 0},
      {"far too long", {{"app/run/cpu.max", std::string(70000, '1')}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files left by an earlier case would count: "no file" would find the quota of 2 from the case
    // before it.
    fs::remove_all(root_ / "app");
    for (const auto& [path, text] : c.files) write(path, text);
    EXPECT_EQ(internal::cores_of_quota("0::/app/run\n", root_), c.cores);
  }
}

TEST_F(CgroupQuotaTest, VersionOneReadsTheCpuHierarchy) {
  write("cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "250000\n");
  write("cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n");
  // Only the middle line names the cpu controller; the other two are passed over. 250000 over
  // 100000 rounds up to 3.
  const std::string self = "12:memory:/docker/abc\n4:cpu,cpuacct:/docker/abc\n1:name=systemd:/x\n";
  EXPECT_EQ(internal::cores_of_quota(self, root_), 3u);
  write("cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "-1\n");
  EXPECT_EQ(internal::cores_of_quota(self, root_), 0u);
}

// Following the ".." would reach a real quota and give 1, so 0 shows the path was refused. The
// other texts lack a colon, a line or a path starting with "/".
TEST_F(CgroupQuotaTest, NothingOutsideTheMountIsRead) {
  write("outside/cpu.max", "100000 100000\n");
  fs::create_directories(root_ / "mount");
  for (const char* self : {"0::/../outside\n", "garbage", "", "0::relative\n", "::\n"}) {
    SCOPED_TRACE(self);
    EXPECT_EQ(internal::cores_of_quota(self, root_ / "mount"), 0u);
  }
}

}  // namespace
}  // namespace platform
