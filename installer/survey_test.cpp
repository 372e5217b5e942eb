#include "installer/survey.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#endif

#include "installer/testing/pictures.hpp"
#include "installer/testing/settled.hpp"
#include "platform/fault_injection.hpp"
#include "platform/fs.hpp"
#include "platform/testing/temp_drive.hpp"
#ifndef _WIN32
#include "platform/testing/system_refusals.hpp"
#endif

namespace installer {
namespace {

using platform::testing::TempDrive;
using testing::bmp_picture;
using testing::gif_picture;
using testing::jpeg_picture;
using testing::kept;
using testing::other_form_picture;
using testing::png_picture;

const std::vector<std::string> kWithoutPng{".bmp", ".jpg", ".jpeg"};
const std::vector<std::string> kWithPng{".bmp", ".jpg", ".jpeg", ".png"};

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The pictures' names in their folder, in their order.
std::vector<std::string> names_of(const std::vector<Picture>& pictures) {
  std::vector<std::string> names;
  names.reserve(pictures.size());
  for (const Picture& picture : pictures) names.push_back(picture.name);
  return names;
}

struct FileCase {
  const char* name;
  std::string content;
  bool accepted_without_png;
  bool accepted_with_png;
};

// One folder holding every case, so the table also shows that one file's
// verdict never depends on another's.
TEST(SurveyTest, AcceptsByExtensionContentAndSize) {
  const std::string cut_jpeg =
      jpeg_picture(640, 480).substr(0, 24);  // ends before the frame header
  const std::string whole_header_cut_pixels = png_picture(640, 480).substr(0, 8 + 25 + 8);
  const std::string pgm = "P5\n# made by hand\n1600 1200\n255\n" + std::string(8, '\0');
  const FileCase kCases[] = {
      {"exact.jpg", jpeg_picture(1600, 1200), true, true},
      {"too_wide.jpg", jpeg_picture(1601, 1200), false, false},
      {"too_high.jpg", jpeg_picture(1600, 1201), false, false},
      {"portrait.jpg", jpeg_picture(1200, 1600), false, false},
      {"upper.JPG", jpeg_picture(800, 600), true, true},
      {"mixed.Jpeg", jpeg_picture(800, 600), true, true},
      {"bitmap.BMP", bmp_picture(800, 600), true, true},
      {"top_down.bmp", bmp_picture(800, -600), true, true},
      {"tall_top_down.bmp", bmp_picture(800, -1201), false, false},
      {"gif_named.jpg", gif_picture(320, 200), true, true},
      {"png_named.jpg", png_picture(320, 200), true, true},
      {"pgm_named.bmp", pgm, true, true},
      {"real.png", png_picture(320, 200), false, true},
      {"jpeg_named.png", jpeg_picture(320, 200), false, true},
      {"big.png", png_picture(2000, 200), false, false},
      {"animation.gif", gif_picture(10, 10), false, false},
      {"no_extension", jpeg_picture(10, 10), false, false},
      {"jpg", jpeg_picture(10, 10), false, false},
      {"notes.bmp", "These are my notes, not a picture.\n", false, false},
      {"empty.jpg", "", false, false},
      {"cut_short.jpg", cut_jpeg, false, false},
      {"cut_pixels.png", whole_header_cut_pixels, false, true},
      {"wbmp_named.bmp", std::string("\x00\x00\x05\x02\xff\xff", 6), false, false},
  };
  TempDrive drive;
  for (const auto& c : kCases) drive.write(std::string("Pics/") + c.name, c.content);
  drive.make_folder("Pics/holiday.jpg");

  for (const bool png : {false, true}) {
    std::vector<std::string> expected;
    std::uint64_t expected_total = 0;
    for (const auto& c : kCases) {
      if (png ? c.accepted_with_png : c.accepted_without_png) {
        expected.emplace_back(c.name);
        expected_total += c.content.size();
      }
    }
    const SurveyResult result = survey("C:/Pics", png ? kWithPng : kWithoutPng);
    EXPECT_EQ(sorted(names_of(kept(result))), sorted(expected)) << "png " << png;
    EXPECT_EQ(result.total_bytes, expected_total) << "png " << png;
    for (const Picture& picture : result.goodfiles) {
      EXPECT_EQ(picture.folder, result.source) << picture.name;
    }
  }
}

TEST(SurveyTest, KeepsTheListingOrder) {
  TempDrive drive;
  for (const char* name : {"c.jpg", "a.jpg", "b.jpg", "d.jpg", "e.jpg"}) {
    drive.write(std::string("Pics/") + name, gif_picture(1, 1));
  }
  const auto listing = platform::list_folder("C:\\Pics\\");
  ASSERT_TRUE(listing);
  EXPECT_EQ(names_of(survey("C:\\Pics\\", kWithoutPng).goodfiles), *listing);
}

// Pictures in forms the game cannot show are noted to be fitted, by their
// extension (in any case) or, under a name the game takes, by their content;
// under other names they are never looked at.
TEST(SurveyTest, PicturesInOtherFormsAreToBeFitted) {
  TempDrive drive;
  const std::map<std::string, std::string> files{
      {"IMG_0001.HEIC", other_form_picture("heif")},
      {"b.avif", other_form_picture("avif")},
      {"c.Webp", other_form_picture("webp")},
      {"d.tif", other_form_picture("tiff")},
      {"e.TIFF", other_form_picture("tiff")},
      {"f.heif", other_form_picture("heif")},
      {"g.gif", gif_picture(30, 20)},
      {"h.jpg", other_form_picture("webp")},
      {"i.bmp", other_form_picture("heif")},
      {"j.jpg", gif_picture(30, 20)},
      {"k.txt", other_form_picture("webp")},
      {"l.png", other_form_picture("webp")},
      {"m.webp", "no picture at all"},
      {"n.heic", png_picture(30, 20)},
  };
  for (const auto& [name, content] : files) drive.write("Phone/" + name, content);
  const SurveyResult result = survey("C:/Phone", kWithoutPng);
  std::map<std::string, imaging::Format> to_fit;
  for (const Picture& fit : testing::to_fit(result)) to_fit[fit.name] = fit.format;
  using F = imaging::Format;
  const std::map<std::string, imaging::Format> expected{
      {"IMG_0001.HEIC", F::heif}, {"b.avif", F::avif}, {"c.Webp", F::webp}, {"d.tif", F::tiff},
      {"e.TIFF", F::tiff},        {"f.heif", F::heif}, {"g.gif", F::gif},   {"h.jpg", F::webp},
      {"i.bmp", F::heif},         {"n.heic", F::png}};
  EXPECT_EQ(to_fit, expected);
  // A GIF under a name the game takes is shown as it is.
  EXPECT_EQ(names_of(kept(result)), std::vector<std::string>{"j.jpg"});
}

// Each picture carries what the header gave and what the file system showed,
// so that no later step learns them again.
TEST(SurveyTest, EachPictureIsOneRecord) {
  TempDrive drive;
  drive.write("Pics/a.jpg", jpeg_picture(640, 480));
  drive.write("Pics/b.bmp", bmp_picture(2000, -1500));
  drive.write("Pics/c.jpg", gif_picture(30, 20) + "tail");
  const SurveyResult result = survey("C:/Pics", kWithoutPng);
  ASSERT_EQ(kept(result).size(), 2u);
  ASSERT_EQ(testing::to_fit(result).size(), 1u);
  const auto a = std::ranges::find(result.goodfiles, "a.jpg", &Picture::name);
  const auto c = std::ranges::find(result.goodfiles, "c.jpg", &Picture::name);
  ASSERT_NE(a, result.goodfiles.end());
  ASSERT_NE(c, result.goodfiles.end());
  EXPECT_EQ(a->format, imaging::Format::jpeg);
  EXPECT_EQ(std::pair(a->width, a->height), std::pair(640u, 480u));
  EXPECT_EQ(a->size(), jpeg_picture(640, 480).size());
  EXPECT_EQ(c->format, imaging::Format::gif);
  EXPECT_EQ(c->size(), gif_picture(30, 20).size() + 4);
  EXPECT_NE(a->seen.index, c->seen.index);
  const Picture b = testing::to_fit(result).front();
  EXPECT_EQ(b.name, "b.bmp");
  EXPECT_EQ(b.format, imaging::Format::bmp);
  EXPECT_EQ(std::pair(b.width, b.height), std::pair(2000u, 1500u));
  // The record is what a look at the file shows now, and the folder is the
  // one the survey opened.
  const auto again = examine_again(*a);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->seen, a->seen);
  EXPECT_EQ(a->folder, result.source);
  drive.write("Pics/a.jpg", jpeg_picture(640, 481));
  const auto changed = examine_again(*a);
  ASSERT_TRUE(changed);
  EXPECT_NE(changed->seen, a->seen);
  EXPECT_EQ(changed->height, 481u);
}

TEST(SurveyTest, AFolderThatCannotBeListedHoldsNoPictures) {
  TempDrive drive;
  drive.write("Pics/a.jpg", gif_picture(1, 1));
  EXPECT_TRUE(survey("C:/Missing", kWithPng).goodfiles.empty());
  EXPECT_TRUE(survey("C:/Pics/a.jpg", kWithPng).goodfiles.empty());
}

#ifndef _WIN32
namespace fs = std::filesystem;

// What a hostile folder holds beside real pictures: entries that are no
// regular files, links that lead nowhere or to a device, a file the user may
// not read, and names no Windows program could write. Nothing waits, nothing
// is read past, and only the real pictures count, reached by their names.
TEST(SurveyTest, PassesOverWhatIsNoReadableRegularFile) {
  TempDrive drive;
  const fs::path pics = drive.native("Pics");
  const std::string odd_bytes = "\xff\xfe not UTF-8 \xe9.jpg";
  drive.write("Pics/real.jpg", jpeg_picture(640, 480));
  drive.write("Pics/back\\slash.jpg", gif_picture(10, 10));
  drive.write("Pics/" + odd_bytes, bmp_picture(20, 20));
  drive.write("Pics/unreadable.jpg", jpeg_picture(10, 10));
  fs::permissions(pics / "unreadable.jpg", fs::perms::none);
  drive.make_folder("Pics/x.jpg");
  ASSERT_EQ(::mkfifo((pics / "pipe.jpg").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (pics / "socket.jpg").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/zero", pics / "zero.jpg");
  fs::create_symlink("loop.jpg", pics / "loop.jpg");
  fs::create_symlink("gone.jpg", pics / "dangling.jpg");
  fs::create_symlink("real.jpg", pics / "link.jpg");

  const std::vector<std::string> expected =
      sorted({"real.jpg", "back\\slash.jpg", odd_bytes, "link.jpg"});
  const auto survey_counts_the_pictures = [&] {
    return sorted(names_of(survey("C:/Pics", kWithoutPng).goodfiles)) == expected;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(survey_counts_the_pictures());
  } else {
    // Root reads any file, so the survey runs as an unprivileged user.
    fs::permissions(drive.native("x").parent_path().parent_path(), fs::perms(0755));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
      ::_exit(dropped && survey_counts_the_pictures() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  ::close(sock);
}

// What the process holds open, less the listing that counts it.
int open_files() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n - 1;
}

int most_open = 0;
void note_open_files() { most_open = std::max(most_open, open_files()); }

// Puts the file on the disk and takes its bytes out of memory, so that reading
// it waits for the disk, as in a folder nobody has looked at for a while.
// False when the system keeps it in memory all the same.
bool make_cold(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  // Asking by a read would fetch the bytes; asking the mapping does not.
  bool cold = false;
  if (void* map = ::mmap(nullptr, 1, PROT_READ, MAP_SHARED, fd, 0); map != MAP_FAILED) {
    unsigned char resident = 1;
    cold = ::mincore(map, 1, &resident) == 0 && (resident & 1) == 0;
    ::munmap(map, 1);
  }
  ::close(fd);
  return cold;
}

bool same_picture(const Picture& x, const Picture& y) {
  return x.name == y.name && x.format == y.format && x.width == y.width && x.height == y.height &&
         x.size() == y.size();
}

bool same_results(const SurveyResult& a, const SurveyResult& b) {
  if (a.goodfiles.size() != b.goodfiles.size() || a.total_bytes != b.total_bytes) return false;
  for (std::size_t i = 0; i < a.goodfiles.size(); ++i) {
    if (!same_picture(a.goodfiles[i], b.goodfiles[i]) ||
        a.goodfiles[i].settled != b.goodfiles[i].settled)
      return false;
  }
  return true;
}

// A cold folder far larger than the survey's window, with every kind of
// verdict mixed through it, among them pictures whose frame header lies well
// beyond the first read: read ahead, it gives what examining it file after
// file gives, in the same order, and never more files are open at once than
// the window holds, also when the process may open only a few.
TEST(SurveyTest, ReadingAheadInAColdFolderChangesNothingButTheWaiting) {
  TempDrive drive;
  // A comment segment right after the start of image puts the frame header
  // some 20 KB into the file.
  const auto far_frame = [](const std::string& jpeg) {
    const std::size_t length = 20'000;
    return jpeg.substr(0, 2) + "\xff\xfe" + static_cast<char>(length >> 8) +
           static_cast<char>(length & 0xff) + std::string(length - 2, 'c') + jpeg.substr(2);
  };
  const int kEntries = 12 * static_cast<int>(kSurveyWindow);
  // What each file is, by name: accepted, or passed over for its size (with
  // the size), or neither.
  struct Verdict {
    bool accepted = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    imaging::Format format = imaging::Format::jpeg;
  };
  std::map<std::string, Verdict> verdicts;
  std::map<std::string, std::uint64_t> sizes;
  for (int i = 0; i < kEntries; ++i) {
    Verdict verdict;
    char name[32];
    std::string content;
    switch (i % 8) {
      case 0:
        std::snprintf(name, sizeof name, "p%04d.jpg", i);
        content = gif_picture(static_cast<std::uint16_t>(1 + i % 50), 9);
        verdict = {true, static_cast<std::uint32_t>(1 + i % 50), 9, imaging::Format::gif};
        break;
      case 1:
        std::snprintf(name, sizeof name, "w%04d.jpg", i);
        content = jpeg_picture(1700, 100);
        verdict = {false, 1700, 100};
        break;
      case 2:
        std::snprintf(name, sizeof name, "f%04d.jpeg", i);
        content = far_frame(jpeg_picture(800, 600));
        verdict = {true, 800, 600};
        break;
      case 3:
        std::snprintf(name, sizeof name, "t%04d.bmp", i);
        content = "no picture at all";
        break;
      case 4:
        std::snprintf(name, sizeof name, "n%04d.png", i);
        content = png_picture(10, 10);
        break;
      case 5:
        std::snprintf(name, sizeof name, "b%04d.BMP", i);
        content = bmp_picture(1600, -1200);
        verdict = {true, 1600, 1200, imaging::Format::bmp};
        break;
      case 6:
        std::snprintf(name, sizeof name, "h%04d.jpg", i);
        content = far_frame(jpeg_picture(100, 1201));
        verdict = {false, 100, 1201};
        break;
      default:
        std::snprintf(name, sizeof name, "e%04d.jpg", i);
        break;
    }
    drive.write(std::string("Cold/") + name, content);
    verdicts[name] = verdict;
    sizes[name] = content.size();
  }
  drive.make_folder("Cold/folder.jpg");
  // Whether most files are out of memory; a few may stay in it.
  const auto chill = [&] {
    int files = 0;
    int cold = 0;
    for (const auto& entry : fs::directory_iterator(drive.native("Cold"))) {
      if (!entry.is_regular_file() || entry.file_size() == 0) continue;
      ++files;
      if (make_cold(entry.path())) ++cold;
    }
    return cold * 2 > files;
  };
  if (!chill()) GTEST_SKIP() << "this file system keeps the files in memory";

  SurveyResult expected;
  const auto listing = platform::list_folder("C:/Cold");
  ASSERT_TRUE(listing);
  for (const std::string& name : *listing) {
    const Verdict& v = verdicts[name];
    if (v.accepted) {
      expected.goodfiles.push_back(
          {nullptr, name, v.format, v.width, v.height, {0, 0, sizes[name], 0}, {}});
      expected.total_bytes += sizes[name];
    } else if (v.width > 0) {
      expected.goodfiles.push_back({nullptr,
                                    name,
                                    imaging::Format::jpeg,
                                    v.width,
                                    v.height,
                                    {0, 0, sizes[name], 0},
                                    {},
                                    Settled::to_fit});
    }
  }

  const int before = open_files();
  most_open = before;
  platform::faults::watch_opens(note_open_files);
  const SurveyResult ahead = survey("C:/Cold", kWithoutPng);
  platform::faults::watch_opens(nullptr);
  EXPECT_TRUE(same_results(ahead, expected));
  EXPECT_GT(most_open - before, 2) << "it read ahead at all";
  EXPECT_LE(most_open - before, static_cast<int>(kSurveyWindow) + 2)
      << "the folder, the system's queue and the window";
  EXPECT_TRUE(same_results(survey("C:/Cold", kWithoutPng), expected)) << "warm";

  // With room for a few files only, the window is smaller, and a file that
  // cannot be opened ahead is opened at its turn; where the system refuses the
  // program its queue for many reads at once, as a sandbox may, the files are
  // opened ahead one by one. The results are the same.
  const auto in_a_child = [&](auto&& limit) {
    if (!chill()) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      ::_exit(limit() && same_results(survey("C:/Cold", kWithoutPng), expected) ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_TRUE(in_a_child([] {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(open_files() + 6);
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
  })) << "few files";
  EXPECT_TRUE(in_a_child([] {
    // Room for the folder, the queue and one file more: every file asked for
    // ahead fails to open, and opens at its turn.
    rlimit lowered{};
    ::getrlimit(RLIMIT_NOFILE, &lowered);
    lowered.rlim_cur = 64;
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) return false;
    std::vector<int> taken;
    for (int fd; (fd = ::dup(0)) >= 0;) taken.push_back(fd);
    if (taken.size() < 3) return false;
    for (int k = 0; k < 3; ++k) ::close(taken[taken.size() - 1 - k]);
    return platform::files_open_ahead(kSurveyWindow) > 1;
  })) << "no room ahead";
  EXPECT_TRUE(in_a_child(platform::testing::forbid_system_queue)) << "no queue";
}

// A folder of 100,000 entries is examined through, and what it costs in
// memory does not grow with what the files hold.
TEST(SurveyTest, AHundredThousandEntries) {
  TempDrive drive;
  const fs::path pics = drive.native("Many");
  drive.write("Many/picture.jpg", gif_picture(10, 10));
  for (int k = 0; k < 10; ++k) drive.write("Many/empty" + std::to_string(k) + ".jpg", "");
  rusage before{};
  for (int i = 0; i < 100'000; ++i) {
    const fs::path name = pics / ("f" + std::to_string(i) + ".jpg");
    // Hard links cost no data (and a file takes some 65,000 of them at most);
    // every ten-thousandth is the picture.
    const std::string target =
        i % 10'000 == 0 ? "picture.jpg" : "empty" + std::to_string(i % 10) + ".jpg";
    ASSERT_EQ(::link((pics / target).c_str(), name.c_str()), 0) << i;
  }
  ::getrusage(RUSAGE_SELF, &before);
  const SurveyResult result = survey("C:/Many", kWithoutPng);
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(result.goodfiles.size(), 11u);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes";
}
#endif

TEST(SurveyReportTest, RoundsMegabytesHalfUpToTenths) {
  struct Case {
    std::size_t count;
    std::uint64_t bytes;
    const char* text;
  };
  constexpr Case kCases[] = {
      {1, 0, "Found 1 useful files totalling about 0.0 MB"},
      {3, 49'999, "Found 3 useful files totalling about 0.0 MB"},
      {3, 50'000, "Found 3 useful files totalling about 0.1 MB"},
      {2, 1'234'567, "Found 2 useful files totalling about 1.2 MB"},
      {35, 41'250'000, "Found 35 useful files totalling about 41.3 MB"},
      {35, 41'349'999, "Found 35 useful files totalling about 41.3 MB"},
      {9, 999'950'000, "Found 9 useful files totalling about 1000.0 MB"},
      {1, 12'345'678'901'234, "Found 1 useful files totalling about 12345678.9 MB"},
  };
  for (const auto& c : kCases) {
    SurveyResult result;
    result.goodfiles.assign(c.count, Picture{});
    result.total_bytes = c.bytes;
    EXPECT_EQ(survey_report(result), c.text) << c.bytes;
  }
}

}  // namespace
}  // namespace installer
