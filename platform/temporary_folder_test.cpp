#include "platform/temporary_folder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#ifndef _WIN32
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#endif

#include "platform/fault_injection.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"

namespace platform {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(TemporaryFolderTest, HoldsWhatIsWrittenUntilItGoes) {
  std::string path;
  {
    auto folder = TemporaryFolder::create();
    ASSERT_TRUE(folder);
    path = folder->path();
    EXPECT_TRUE(is_folder(path));
    EXPECT_EQ(list_folder(path), std::vector<std::string>{});
    ASSERT_TRUE(folder->write("a.jpg", bytes_of("pixels")));
    EXPECT_EQ(read_file(join(path, "a.jpg")), "pixels");
    // A name is written once: a second picture of the same name is not
    // allowed to replace the first.
    EXPECT_FALSE(folder->write("a.jpg", bytes_of("other")));
    EXPECT_EQ(read_file(join(path, "a.jpg")), "pixels");
    for (const char* bad : {"", ".", "..", "x/y"}) EXPECT_FALSE(folder->write(bad, {})) << bad;

    TemporaryFolder moved = std::move(*folder);
    EXPECT_EQ(moved.path(), path);
    EXPECT_TRUE(exists(join(path, "a.jpg")));
  }
  EXPECT_FALSE(exists(path));
}

TEST(TemporaryFolderTest, AFailedWriteLeavesNothingOfThatNameAndSaysWhy) {
  auto folder = TemporaryFolder::create();
  ASSERT_TRUE(folder);
  using faults::Cause;
  using faults::Step;
  using Failure = TemporaryFolder::Failure;
  const std::tuple<Step, Cause, Failure> kCases[] = {
      {Step::write, Cause::broken, Failure::refused},
      {Step::write, Cause::no_room, Failure::no_room},
      {Step::close, Cause::broken, Failure::refused},
  };
  for (const auto& [step, cause, failure] : kCases) {
    faults::arm(step, 1, cause);
    const auto written = folder->write("b.png", bytes_of("half"));
    faults::disarm();
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), failure);
    EXPECT_EQ(list_folder(folder->path()), std::vector<std::string>{});
  }
  const auto written = folder->write("b.png", bytes_of("whole"));
  ASSERT_TRUE(written);
  // What the write gives back is what a reader of the file sees.
  const auto file = folder->folder()->open_file("b.png");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->seen(), *written);
  EXPECT_EQ(written->size, 5u);
}

TEST(TemporaryFolderTest, EachIsANewFolder) {
  auto first = TemporaryFolder::create();
  auto second = TemporaryFolder::create();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path(), second->path());
}

#ifndef _WIN32
// Whether this machine has a place in memory (/dev/shm, tmpfs) and /var/tmp
// on a disk, which the tests of where copies go need.
bool memory_and_disk_places() {
  struct statfs shm {};
  struct statfs var {};
  return ::statfs("/dev/shm", &shm) == 0 && shm.f_type == TMPFS_MAGIC &&
         ::statfs("/var/tmp", &var) == 0 && var.f_type != TMPFS_MAGIC;
}

// Copies of thousands of photos must not fill the memory: a temporary place
// in memory (tmpfs) gives way to /var/tmp, which is on a disk.
TEST(TemporaryFolderTest, APlaceInMemoryGivesWayToOneOnADisk) {
  if (!memory_and_disk_places()) {
    GTEST_SKIP() << "no tmpfs at /dev/shm, or /var/tmp is in memory too";
  }
  ::setenv("TMPDIR", "/dev/shm", 1);
  EXPECT_EQ(TemporaryFolder::place(), "/var/tmp");
  {
    auto folder = TemporaryFolder::create();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->path().starts_with("/var/tmp/vantrel-fit-")) << folder->path();
  }
  ::setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(TemporaryFolder::place(), "/var/tmp");
  ::unsetenv("TMPDIR");
}

// What killed runs left goes from every place the program may have used, not
// only from the one it takes now: TMPDIR in memory is passed over for
// /var/tmp, and cleaned all the same.
TEST(TemporaryFolderTest, WhatKilledRunsLeftGoesFromEveryPlace) {
  if (!memory_and_disk_places()) {
    GTEST_SKIP() << "no tmpfs at /dev/shm, or /var/tmp is in memory too";
  }
  const std::string place = "/dev/shm/vantrel-test-" + std::to_string(::getpid());
  // No process has such a number: the run that made it is gone.
  const std::string left = place + "/vantrel-fit-999999996-Ab3dEf";
  ASSERT_EQ(::mkdir(place.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(left.c_str(), 0700), 0);
  ::setenv("TMPDIR", place.c_str(), 1);
  EXPECT_EQ(TemporaryFolder::place(), "/var/tmp");
  TemporaryFolder::remove_left_behind();
  ::unsetenv("TMPDIR");
  EXPECT_FALSE(exists(left));
  ::rmdir(left.c_str());
  ::rmdir(place.c_str());
}
#endif

}  // namespace
}  // namespace platform
