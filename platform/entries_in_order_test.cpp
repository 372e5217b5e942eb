#include "platform/entries_in_order.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/testing/temp_drive.hpp"

namespace platform {
namespace {

using testing::TempDrive;

// What a look found: the file's first byte and how many times the file had
// been looked at before.
struct Seen {
  char first = 0;
  int looks_before = 0;
};

// Two folders, one inside the other, of files of many sizes whose first byte
// tells their place, with entries that are not wanted and entries that do not
// open; the entries of both in one list, so that the window goes on from one
// folder into the next.
struct Laid {
  std::vector<FolderEntry> entries;
  std::vector<bool> regular;
};

void lay_out(const TempDrive& drive, const Folder& outer, const Folder& inner, int files,
             Laid& laid) {
  for (int i = 0; i < files; ++i) {
    const bool in_inner = i >= files / 2;
    const std::string name = "f" + std::to_string(i) + (i % 7 == 3 ? ".txt" : ".jpg");
    drive.write((in_inner ? "InOrder/Inner/" : "InOrder/") + name,
                std::string(1, static_cast<char>('A' + i % 26)) +
                    std::string(static_cast<std::size_t>(i * 37 % 9000), 'x'));
    const Folder* folder = in_inner ? &inner : &outer;
    laid.entries.push_back({folder, name});
    laid.regular.push_back(true);
    if (i % 10 == 5) {
      laid.entries.push_back({folder, "gone" + std::to_string(i) + ".jpg"});
      laid.regular.push_back(false);
    }
  }
  drive.make_folder("InOrder/folder.jpg");
  laid.entries.push_back({&outer, "folder.jpg"});
  laid.regular.push_back(false);
}

// Every wanted entry comes once, at its place in the listing, with what its
// own look found, however the looks went: at once, or saying they would wait
// (which brings the window, reads ahead and fetches, so that entries arrive
// out of order and are looked at more than once) up to a given number of
// times before they are done.
TEST(EntriesInOrderTest, HandsOutEveryWantedEntryInListingOrder) {
  TempDrive drive;
  drive.make_folder("InOrder/Inner");
  const auto outer = Folder::open("C:/InOrder");
  const auto inner = Folder::open("C:/InOrder/Inner");
  ASSERT_TRUE(outer && inner);
  Laid laid;
  lay_out(drive, *outer, *inner, 300, laid);
  for (const int waits : {0, 1, 3, 6}) {
    for (const std::size_t window : {std::size_t{1}, std::size_t{2}, std::size_t{16}}) {
      // How often each file has been looked at, by its size (each file has a
      // size of its own).
      std::map<std::uint64_t, int> looks;
      EntriesInOrder entries(
          laid.entries, [](std::string_view name) { return !name.ends_with(".txt"); }, window,
          [&](ReadFile& file, std::span<const std::uint8_t> first, Wait wait) -> Look<Seen> {
            std::uint8_t byte = 0;
            if (!first.empty()) {
              byte = first[0];
            } else if (file.read_at(0, std::span(&byte, 1)) != 1) {
              return Seen{};
            }
            const int before = looks[file.size()]++;
            // The file's first bytes: a look that would wait for them says
            // the disk is cold.
            if (wait != Wait::always && before < waits) return WouldWait{0, 100};
            return Seen{static_cast<char>(byte), before};
          });
      std::vector<std::size_t> handed;
      while (const auto entry = entries.next()) {
        handed.push_back(entry->index);
        const std::string& name = laid.entries[entry->index].name;
        ASSERT_EQ(entry->verdict.has_value(), laid.regular[entry->index])
            << name << ", waits " << waits << ", window " << window;
        if (entry->verdict) {
          const int i = std::stoi(name.substr(1));
          EXPECT_EQ(entry->verdict->first, static_cast<char>('A' + i % 26)) << name;
          // A look that would wait is made again (through a fetch where the
          // system has a queue, else at the entry's turn), and never more
          // often than it asked for.
          const int before = entry->verdict->looks_before;
#ifdef _WIN32
          const bool again = true;
#else
          // Through the system's queue, every entry read ahead is looked at as
          // soon as it arrives. With a window of one nothing is read ahead:
          // after the first looks only some may say they would wait, the
          // others wait at their turn.
          const bool again = window == 1 || before >= 1;
#endif
          EXPECT_TRUE(waits == 0 ? before == 0 : again && before <= waits)
              << name << ": looked at " << before << " times before, waits " << waits;
        }
      }
      std::vector<std::size_t> wanted;
      for (std::size_t i = 0; i < laid.entries.size(); ++i) {
        if (!laid.entries[i].name.ends_with(".txt")) wanted.push_back(i);
      }
      EXPECT_EQ(handed, wanted) << "waits " << waits << ", window " << window;
    }
  }
}

// A folder that is warm at first and cold from some entry on (the rest of
// its files were never read): once only some looks may say they would wait,
// the cold part is still told within a few of them, and the entries after
// are read ahead.
TEST(EntriesInOrderTest, AFolderThatGoesColdPartWayIsReadAheadFromThere) {
#ifdef _WIN32
  GTEST_SKIP() << "the system has no queue to read ahead through";
#else
  TempDrive drive;
  drive.make_folder("InOrder/Inner");
  const auto outer = Folder::open("C:/InOrder");
  const auto inner = Folder::open("C:/InOrder/Inner");
  ASSERT_TRUE(outer && inner);
  Laid laid;
  lay_out(drive, *outer, *inner, 400, laid);
  constexpr int kColdFrom = 150;  // by the number in the file's name
  std::map<std::uint64_t, int> looks;
  // The file's number from its size (each has a size of its own).
  std::map<std::uint64_t, int> number;
  for (int i = 0; i < 400; ++i) number[static_cast<std::uint64_t>(1 + i * 37 % 9000)] = i;
  EntriesInOrder cold_part(
      laid.entries, EveryEntry{}, 16,
      [&](ReadFile& file, std::span<const std::uint8_t>, Wait wait) -> Look<int> {
        const int before = looks[file.size()]++;
        if (wait != Wait::always && number[file.size()] >= kColdFrom && before == 0)
          return WouldWait{0, 100};
        return before;
      });
  int last_looked_once = -1;  // the last cold file looked at only at its turn
  int handed = 0;
  while (const auto entry = cold_part.next()) {
    if (!entry->verdict) continue;
    ++handed;
    const int i = std::stoi(laid.entries[entry->index].name.substr(1));
    if (i >= kColdFrom && *entry->verdict == 0) last_looked_once = i;
  }
  EXPECT_EQ(handed, 400);
  // One look in eight may tell, and one in sixteen of those that could must
  // have missed: some twenty-five files past the warm ones.
  EXPECT_GE(last_looked_once, kColdFrom);
  EXPECT_LT(last_looked_once, kColdFrom + 40);
#endif
}

}  // namespace
}  // namespace platform
