#include "platform/read_ahead.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/testing/system_refusals.hpp"
#endif

#include "platform/testing/temp_drive.hpp"

namespace platform {
namespace {

using testing::TempDrive;

// What an entry of the folder is, and what a request for it must bring.
struct Entry {
  std::string name;
  std::string content;  // for regular files
  enum class Kind { file, missing, other } kind = Kind::file;
};

std::string pattern(std::size_t n, char seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 + i / 251);
  return s;
}

// Many more entries than slots, of every size around the first read's and of
// every kind that is not a regular file, so that slots are taken and asked for
// again many times.
std::vector<Entry> lay_out(const TempDrive& drive) {
  std::vector<Entry> entries;
  const std::size_t sizes[] = {0,
                               1,
                               100,
                               ReadAhead::kFirstBytes - 1,
                               ReadAhead::kFirstBytes,
                               ReadAhead::kFirstBytes + 1,
                               3 * ReadAhead::kFirstBytes};
  for (int i = 0; i < 140; ++i) {
    Entry e;
    e.name = "file" + std::to_string(i) + ".jpg";
    e.content = pattern(sizes[i % std::size(sizes)], static_cast<char>(i));
    drive.write("Ahead/" + e.name, e.content);
    entries.push_back(e);
    if (i % 20 == 0)
      entries.push_back({"gone" + std::to_string(i) + ".jpg", "", Entry::Kind::missing});
  }
  drive.make_folder("Ahead/folder.jpg");
#ifdef _WIN32
  // Windows does not open a folder as a file at all.
  entries.push_back({"folder.jpg", "", Entry::Kind::missing});
#else
  entries.push_back({"folder.jpg", "", Entry::Kind::other});
#endif
#ifndef _WIN32
  const auto native = drive.native("Ahead");
  ::mkfifo((native / "fifo.jpg").c_str(), 0600);
  entries.push_back({"fifo.jpg", "", Entry::Kind::other});
  std::filesystem::create_symlink("/dev/zero", native / "zero.jpg");
  entries.push_back({"zero.jpg", "", Entry::Kind::other});
#endif
  return entries;
}

// Asks for every entry through a reader of few slots and checks each arrival;
// of each file longer than its first bytes it fetches a piece further in,
// which brings the slot once more where the system has a queue. The failures
// as text, empty when all is well.
std::string read_all_ahead(const Folder& folder, const std::vector<Entry>& entries,
                           bool expect_queue) {
  constexpr std::size_t kSlots = 8;
  ReadAhead reader(kSlots);
  if (reader.queued() != expect_queue) return "queued() is not as expected\n";
  std::vector<std::size_t> asked(kSlots);
  std::vector<std::size_t> free;
  for (std::size_t s = 0; s < kSlots; ++s) free.push_back(s);
  std::vector<int> arrivals(entries.size());
  std::vector<int> expected_arrivals(entries.size(), 1);
  std::vector<std::optional<ReadFile>> held(kSlots);
  std::string failures;
  std::size_t next = 0;
  std::size_t in_flight = 0;
  while (next < entries.size() || in_flight > 0) {
    for (; !free.empty() && next < entries.size(); ++next) {
      asked[free.back()] = next;
      reader.request(free.back(), folder, entries[next].name);
      free.pop_back();
      ++in_flight;
    }
    reader.send();
    const auto slot = reader.next_arrival();
    if (!slot) return failures + "nothing arrived with requests in flight\n";
    --in_flight;
    const Entry& e = entries[asked[*slot]];
    ++arrivals[asked[*slot]];
    if (held[*slot]) {
      // The piece fetched is there; the file may go.
      held[*slot].reset();
      free.push_back(*slot);
      continue;
    }
    auto file = reader.take_file(*slot);
    const auto first = reader.first_bytes(*slot);
    const bool missing = e.kind == Entry::Kind::missing;
    if (file.has_value() != (e.kind == Entry::Kind::file)) failures += e.name + ": file\n";
    if (reader.open_failed(*slot) != missing) failures += e.name + ": open_failed\n";
    if (file && file->size() != e.content.size()) failures += e.name + ": size\n";
    if (file && first) {
      const std::string expected = e.content.substr(0, ReadAhead::kFirstBytes);
      if (std::string(first->begin(), first->end()) != expected) failures += e.name + ": start\n";
    }
    if (expect_queue && file && !first) failures += e.name + ": not read ahead\n";
    if (file && file->size() > ReadAhead::kFirstBytes) {
      held[*slot] = std::move(file);
      const bool fetched = reader.fetch(*slot, *held[*slot], ReadAhead::kFirstBytes + 10, 100);
      if (fetched != expect_queue) failures += e.name + ": fetch\n";
      if (fetched) {
        ++expected_arrivals[asked[*slot]];
        ++in_flight;
        continue;
      }
      held[*slot].reset();
    }
    free.push_back(*slot);
  }
  if (reader.next_arrival()) failures += "an arrival with nothing in flight\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (arrivals[i] != expected_arrivals[i])
      failures += entries[i].name + ": arrived " + std::to_string(arrivals[i]) + " times\n";
  }
  return failures;
}

#ifndef _WIN32
int open_files() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n - 1;
}
#endif

TEST(ReadAheadTest, EachRequestArrivesOnceWithWhatTheEntryIs) {
  TempDrive drive;
  const auto entries = lay_out(drive);
  const auto folder = Folder::open("C:/Ahead");
  ASSERT_TRUE(folder);
#ifdef _WIN32
  EXPECT_EQ(read_all_ahead(*folder, entries, false), "");
#else
  EXPECT_EQ(read_all_ahead(*folder, entries, true), "") << "through the system's queue";
  // Where the system refuses the queue, the same requests are served one by
  // one, with the same arrivals.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!testing::forbid_system_queue()) ::_exit(2);
    const std::string failures = read_all_ahead(*folder, entries, false);
    std::fputs(failures.c_str(), stderr);
    ::_exit(failures.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "without the system's queue";
#endif
}

#ifndef _WIN32
// A reader that goes while requests are in flight waits for them (the system
// writes into its memory until they are done) and closes every file.
TEST(ReadAheadTest, GoingWithRequestsInFlightLetsGoOfEveryFile) {
  TempDrive drive;
  const auto entries = lay_out(drive);
  const auto folder = Folder::open("C:/Ahead");
  ASSERT_TRUE(folder);
  const int before = open_files();
  {
    ReadAhead reader(32);
    for (std::size_t s = 0; s < 32; ++s) reader.request(s, *folder, entries[s].name);
    reader.send();
  }
  EXPECT_EQ(open_files(), before);
}
#endif

}  // namespace
}  // namespace platform
