/*
 * Checks how versions are found in raw bytes, turned into text and used to decide on PNG support.
 * Most cases build their input in memory from synthetic 52-byte records and filler, then go
 * through the key and its text form without touching a file. The later tests go through files:
 * first ones written to a temporary drive, then real libraries from a folder named by an
 * environment variable, which must be set for the last test to pass.
 */
#include "game/version_probe.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "game/testing/version_record.hpp"
#include "platform/testing/temp_drive.hpp"

namespace game {
namespace {

std::string record(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                   std::uint32_t revision, std::uint32_t os) {
  // Inside namespace game, testing means game::testing; the test framework's own namespace
  // therefore needs the leading :: further down.
  return testing::version_record(major, minor, build, revision, os);
}

// The span only views s, so the string must outlive every use of it.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Takes the same two steps as calcversioninfo, but on bytes in memory and without the printed
// line.
std::optional<std::string> version_of(const std::string& s) {
  const auto key = highest_version_key(bytes_of(s));
  if (!key) return std::nullopt;
  return parsver(*key);
}

// Longer than the 128 bytes of a block, so records on either side of it never share one, and free
// of signature bytes.
const std::string kFiller(300, 'x');

TEST(VersionProbeTest, TheHighestAcceptedVersionWins) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> version;
  };
  // A record is thirteen 32-bit fields, 52 bytes, with the target system in bytes 32 to 35.
  // Cutting it to 36 bytes therefore keeps it valid, while 35 loses it. In "close together" the
  // first record is cut to 40 bytes, so the second signature lies inside the first one's block.
  const Case kCases[] = {
      {"one record", kFiller + record(3, 2, 2, 12, VOS_NT_WINDOWS32) + kFiller, "3.2.2.12"},
      {"higher first", record(3, 2, 2, 12, VOS__WINDOWS32) + record(3, 1, 0, 0, VOS_NT),
       "3.2.2.12"},
      {"higher last", record(3, 1, 0, 0, VOS_NT) + kFiller + record(3, 2, 2, 12, VOS_DOS),
       "3.2.2.12"},
      // Neither the first block nor the last, nor the higher of the two, is
      // the answer: only a reader that weighs every block finds it.
      {"highest between lower ones",
       record(3, 1, 0, 0, VOS_NT) + kFiller + record(3, 2, 2, 12, VOS_DOS) +
           record(3, 0, 0, 0, VOS_NT_WINDOWS32),
       "3.2.2.12"},
      {"refused system ignored", record(5, 0, 0, 0, 1) + record(3, 1, 0, 0, VOS_DOS_WINDOWS32),
       "3.1.0.0"},
      {"hexadecimal digits", record(3, 10, 0, 0, VOS_DOS_WINDOWS16), "3.10.0.0"},
      {"largest numbers", record(65535, 65535, 65535, 65535, VOS_NT), "65535.65535.65535.65535"},
      // Two signatures closer than a block: each is read from its own start.
      {"close together",
       record(2, 0, 0, 0, VOS_NT).substr(0, 40) + record(4, 1, 0, 0, VOS_NT_WINDOWS32), "4.1.0.0"},
      {"no signature", kFiller, std::nullopt},
      {"empty", "", std::nullopt},
      {"only refused systems",
       record(3, 2, 2, 12, 0) + record(3, 2, 2, 12, 0x00020002) + record(3, 2, 2, 12, 3),
       std::nullopt},
      // The target system field is cut off: not a block that counts.
      {"signature near the end", kFiller + record(3, 2, 2, 12, VOS_NT).substr(0, 35), std::nullopt},
      {"signature at the very end", kFiller + record(3, 2, 2, 12, VOS_NT).substr(0, 4),
       std::nullopt},
      {"exactly the target field", record(3, 3, 0, 0, VOS_NT).substr(0, 36), "3.3.0.0"},
  };
  for (const auto& c : kCases) EXPECT_EQ(version_of(c.bytes), c.version) << c.name;
}

// The growing gap moves both records through every position of a sixteen-byte step. The fillers
// are lures: a run of first signature bytes leads into the first record, and a run of second bytes
// into the next. The three bytes at the end are a signature one byte short, which must not be
// reported or read past.
TEST(VersionProbeTest, FindsEverySignatureAtEveryAlignment) {
  for (std::size_t gap = 0; gap < 40; ++gap) {
    const std::string s = std::string(gap, '\xBD') + record(1, 0, 0, 0, VOS_NT) +
                          std::string(gap, '\x04') + record(1, 0, 0, 0, VOS_NT) + "\xBD\x04\xEF";
    const auto offsets = signature_offsets(bytes_of(s));
    // Stops the test on a wrong count, since the lines below index the offsets.
    ASSERT_EQ(offsets.size(), 2u) << gap;
    EXPECT_EQ(offsets[0], gap);
    // Two gaps and one whole record come before it: with a gap of 3 that is 3 + 52 + 3 = 58.
    EXPECT_EQ(offsets[1], 2 * gap + 52);
  }
}

TEST(VersionProbeTest, ParsverWritesDecimalWithoutLeadingZeros) {
  EXPECT_EQ(parsver("00030002:0002000c"), "3.2.2.12");
  EXPECT_EQ(parsver("0003000a:00000000"), "3.10.0.0");
  EXPECT_EQ(parsver("ffff0001:00100000"), "65535.1.16.0");
}

TEST(PngGateTest, AllowsPngFromRelease3_2_2_12WithinMajor3) {
  struct Case {
    const char* version;
    bool allowed;
  };
  constexpr Case kCases[] = {
      {"3.2.2.12", true}, {"3.2.2.11", false},   {"3.2.3.0", false},  {"3.3.0.0", true},
      {"3.10.0.0", true}, {"4.0.0.0", false},    {"2.9.9.99", false}, {"3.2.2.100", true},
      {"3.2.2", false},   {"3.3", true},         {"", false},         {"x.3.0.0", false},
      {"3.x.0.0", false}, {"3.2.2.12.5", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(png_allowed(c.version), c.allowed) << c.version;
}

TEST(VersionProbeTest, ReadsFilesAndReportsFilesWithoutVersion) {
  platform::testing::TempDrive drive;
  drive.write("velcon/games/gamedll.dll", kFiller + record(3, 2, 2, 12, VOS_NT_WINDOWS32));
  drive.write("plain.txt", "no version here");
  EXPECT_EQ(calcversioninfo("c:/velcon/games/gamedll.dll"), "3.2.2.12");
  EXPECT_EQ(findsignatures("c:/velcon/games/gamedll.dll").size(), 1u);
  // The record ends the file, so the block is its 52 bytes and not the full 128.
  EXPECT_EQ(findsignatures("c:/velcon/games/gamedll.dll")[0].size(), 52u);

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(calcversioninfo("C:\\plain.txt", true), std::nullopt);
  EXPECT_EQ(calcversioninfo("C:\\missing.dll", true), std::nullopt);
  // Without the report flag nothing is printed, so the captured text holds just the two lines from
  // the calls above.
  EXPECT_EQ(calcversioninfo("C:\\missing.dll"), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "No Version Information Available\nNo Version Information Available\n");
  EXPECT_TRUE(findsignatures("C:\\missing.dll").empty());
}

// A real Windows library, built by mingw-w64 with a version resource.
TEST(VersionProbeTest, ReadsTheVersionOfARealWindowsLibrary) {
  const char* folder = std::getenv("VANTREL_WINDOWS_LIBS");
  // Must stop the test here, because building a std::string from a null pointer is undefined.
  ASSERT_NE(folder, nullptr) << "the test set-up builds the libraries";
  struct Case {
    const char* file;
    const char* version;
  };
  constexpr Case kCases[] = {
      {"gamedll_3_2_2_12.dll", "3.2.2.12"},
      {"gamedll_3_1_0_0.dll", "3.1.0.0"},
      {"gamedll_3_10_4_2.dll", "3.10.4.2"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(calcversioninfo(std::string(folder) + "/" + c.file), c.version) << c.file;
  }
  EXPECT_EQ(calcversioninfo(std::string(folder) + "/no_version.dll"), std::nullopt);
}

}  // namespace
}  // namespace game
