#include "platform/fs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/copy_target.hpp"
#include "platform/fault_injection.hpp"
#include "platform/testing/temp_drive.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/testing/system_refusals.hpp"
#endif

#include "platform/file_bytes.hpp"
#include "platform/processes.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The entry as a survey sees it; nothing for one that does not open.
FileSeen seen_in(const Folder& folder, std::string_view name) {
  const auto file = folder.open_file(name);
  return file ? file->seen() : FileSeen{};
}

// Copies the entry of one folder into another, as the run does, flush included.
bool copy_into(std::string_view from, std::string_view name, std::string_view to) {
  const auto source = Folder::open(from);
  auto target = CopyTarget::open(to);
  return source && target &&
         target->copy_in(*source, name, seen_in(*source, name)) == CopyTarget::Copied::yes &&
         target->finish().copied == CopyTarget::Copied::yes;
}

// Each test gets drive C: of its own (see TempDrive).
class FsTest : public ::testing::Test {
 protected:
  void write(const std::string& path, const std::string& content) { drive_.write(path, content); }
  fs::path c_drive(const std::string& path) const { return drive_.native(path); }
  testing::TempDrive drive_;
};

TEST_F(FsTest, QueriesFollowTheDriveMapping) {
  write("velcon/games/Lumetra.gamedef", "12345");
  EXPECT_TRUE(exists("c:/velcon/games/Lumetra.gamedef"));
  EXPECT_TRUE(exists("C:\\velcon\\games\\Lumetra.gamedef"));
  EXPECT_FALSE(is_folder("c:/velcon/games/Lumetra.gamedef"));
  EXPECT_TRUE(is_folder("C:\\velcon\\games\\"));
  EXPECT_EQ(file_size("c:/velcon/games/Lumetra.gamedef"), 5u);
  EXPECT_EQ(file_size("c:/velcon/games"), std::nullopt);
  EXPECT_FALSE(exists("c:/velcon/games/gamedll.dll"));
  EXPECT_EQ(file_size("c:/nothing"), std::nullopt);
}

TEST_F(FsTest, ListsOneLevelWithoutDotEntries) {
  write("pics/a.jpg", "a");
  write("pics/.hidden", "h");
  write("pics/sub/deep.jpg", "d");
  auto names = list_folder("C:\\pics\\");
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "a.jpg", "sub"}));
  EXPECT_EQ(list_folder("C:\\nothing"), std::nullopt);
  EXPECT_EQ(list_folder("C:\\pics\\a.jpg"), std::nullopt);
}

// Of a folder's entries, the folders to look into are folders themselves:
// never a file, never a link to a folder (on Linux) or a junction, hidden or
// system folder (on Windows); each opens by its name, and a name that became
// a link since the listing does not.
TEST_F(FsTest, TheFoldersToLookIntoAreFoldersThemselves) {
  write("pics/a.jpg", "a");
  write("pics/sub/deep.jpg", "d");
  write("pics/.dot/x.jpg", "x");
  write("elsewhere/e.jpg", "e");
#ifdef _WIN32
  // Wine marks a name that starts with a dot hidden, as Linux programs see it.
  const std::vector<std::string> expected{"sub"};
  write("pics/hidden/h.jpg", "h");
  write("pics/system/s.jpg", "s");
  ASSERT_TRUE(::SetFileAttributesW(c_drive("pics/hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(::SetFileAttributesW(c_drive("pics/system").c_str(), FILE_ATTRIBUTE_SYSTEM));
#else
  const std::vector<std::string> expected{".dot", "sub"};
  fs::create_directory_symlink(c_drive("elsewhere"), c_drive("pics/link"));
  fs::create_directory_symlink("..", c_drive("pics/up"));
  fs::create_symlink(c_drive("pics/a.jpg"), c_drive("pics/file-link"));
#endif
  const auto folder = Folder::open("C:/pics");
  ASSERT_TRUE(folder);
  auto listing = folder->listing();
  ASSERT_TRUE(listing);
  std::sort(listing->folders.begin(), listing->folders.end());
  EXPECT_EQ(listing->folders, expected);
  auto names = listing->names;
  std::sort(names.begin(), names.end());
  auto all = list_folder("C:/pics");
  ASSERT_TRUE(all);
  std::sort(all->begin(), all->end());
  EXPECT_EQ(names, *all) << "every entry is listed as before";

  const auto sub = folder->open_folder("sub");
  ASSERT_TRUE(sub);
  EXPECT_TRUE(sub->open_file("deep.jpg"));
  EXPECT_FALSE(folder->open_folder("a.jpg"));
  EXPECT_FALSE(folder->open_folder("missing"));
  EXPECT_FALSE(folder->open_folder(".."));
#ifdef _WIN32
  EXPECT_FALSE(folder->open_folder("hidden"));
#else
  EXPECT_FALSE(folder->open_folder("link"));
  // The folder swapped for a link between the listing and the open.
  fs::remove_all(c_drive("pics/sub"));
  fs::create_directory_symlink(c_drive("elsewhere"), c_drive("pics/sub"));
  EXPECT_FALSE(folder->open_folder("sub"));
#endif
}

TEST_F(FsTest, CreatesOneFolderOrAWholeChain) {
  EXPECT_TRUE(create_folder("c:/ExtraImages"));
  EXPECT_FALSE(create_folder("c:/ExtraImages"));
  EXPECT_FALSE(create_folder("c:/Missing/Child"));
  EXPECT_EQ(create_folders("C:\\ExtraImages\\New\\Deeper"), CreateResult::created);
  EXPECT_TRUE(fs::is_directory(c_drive("ExtraImages/New/Deeper")));
  EXPECT_EQ(create_folders("C:\\ExtraImages\\New"), CreateResult::already_there);
  write("afile", "x");
  EXPECT_EQ(create_folders("C:\\afile"), CreateResult::failed);
  EXPECT_EQ(create_folders("C:\\afile\\below"), CreateResult::failed);
}

// A chain that fails part way (a full disk, say) leaves none of the folders
// it made; those it made are known, and go again only while they are empty.
TEST_F(FsTest, AChainMadeHalfWayGoesAndMadeFoldersGoOnlyWhenEmpty) {
  ASSERT_TRUE(create_folder("c:/ExtraImages"));
  for (int nth = 1; nth <= 3; ++nth) {
    faults::arm(faults::Step::make_folder, nth);
    EXPECT_EQ(create_folders("C:\\ExtraImages\\A\\B\\C"), CreateResult::failed) << nth;
    faults::disarm();
    EXPECT_TRUE(fs::is_directory(c_drive("ExtraImages"))) << nth;
    EXPECT_FALSE(fs::exists(c_drive("ExtraImages/A"))) << nth;
  }

  MadeFolders kept;
  ASSERT_EQ(create_folders("C:/ExtraImages/A/B", &kept), CreateResult::created);
  write("ExtraImages/A/B/pic.jpg", "a picture");
  kept.remove_empty();
  EXPECT_EQ(read_file("C:/ExtraImages/A/B/pic.jpg"), "a picture");

  MadeFolders gone;
  ASSERT_EQ(create_folders("C:/ExtraImages/P/Q", &gone), CreateResult::created);
  EXPECT_FALSE(gone.empty());
  gone.remove_empty();
  EXPECT_FALSE(fs::exists(c_drive("ExtraImages/P")));
  EXPECT_TRUE(fs::is_directory(c_drive("ExtraImages/A/B")));
}

TEST_F(FsTest, CopiesIntoAFolderReplacingASameNamedFile) {
  write("src/pic.jpg", "new picture bytes");
  write("dst/pic.jpg", "an older and longer picture file");
  EXPECT_TRUE(copy_into("C:/src", "pic.jpg", "C:\\dst"));
  EXPECT_EQ(read_file("C:/dst/pic.jpg"), "new picture bytes");
  EXPECT_FALSE(copy_into("C:/src", "missing.jpg", "C:\\dst"));
  EXPECT_FALSE(copy_into("C:/src", "pic.jpg", "C:\\nowhere"));
}

TEST_F(FsTest, CopiesAnEmptyAndALargeFile) {
  write("src/empty.bmp", "");
  std::string large(3 << 20, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 4096);
  write("src/large.bmp", large);
  fs::create_directories(c_drive("dst"));
  EXPECT_TRUE(copy_into("C:/src", "empty.bmp", "C:/dst"));
  EXPECT_TRUE(copy_into("C:/src", "large.bmp", "C:/dst"));
  EXPECT_EQ(read_file("C:/dst/empty.bmp"), "");
  EXPECT_EQ(read_file("C:/dst/large.bmp"), large);
}

TEST_F(FsTest, ReadsAndRewritesWholeFiles) {
  EXPECT_EQ(read_file("c:/velcon/games/Lumetra.gamedef"), std::nullopt);
  write("velcon/games/Lumetra.gamedef", std::string("a\r\nb\0c", 6));
  EXPECT_EQ(read_file("c:/velcon/games/Lumetra.gamedef"), std::string("a\r\nb\0c", 6));
  EXPECT_TRUE(rewrite_file("c:/velcon/games/Lumetra.gamedef", "short"));
  EXPECT_EQ(read_file("c:/velcon/games/Lumetra.gamedef"), "short");
  EXPECT_FALSE(rewrite_file("c:/missing/x.gamedef", "x"));
  EXPECT_EQ(read_file("c:/velcon"), std::nullopt);
}

// A run killed while it copied leaves its temporary file; the next copy into
// that folder removes it, and only files of the program's own pattern, and
// only those of a process that is gone: another run into the same folder
// that is still at work keeps its own.
TEST_F(FsTest, CopyingRemovesTemporaryFilesAKilledRunLeft) {
  write("src/pic.jpg", "picture");
  // No process has such a number.
  write("dst/.vantrel-copy-999999996-0.tmp", "half a pict");
  const std::string live = ".vantrel-copy-" + std::to_string(this_process()) + "-77.tmp";
  write("dst/" + live, "another run's copy, still at work");
  write("dst/.vantrel-copy-notes.txt", "mine");
  write("dst/holiday.tmp", "mine too");
  EXPECT_TRUE(copy_into("C:/src", "pic.jpg", "C:/dst"));
  auto names = list_folder("C:/dst");
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names,
            (std::vector<std::string>{live, ".vantrel-copy-notes.txt", "holiday.tmp", "pic.jpg"}));
}

// One run's copies of pictures first..last-1 of a folder of pic<i>.jpg, with
// their names given at the end when finish is set.
bool copy_pictures(CopyTarget& into, std::string_view from, int first, int last) {
  const auto source = Folder::open(from);
  if (!source) return false;
  for (int i = first; i < last; ++i) {
    const std::string name = "pic" + std::to_string(i) + ".jpg";
    if (into.copy_in(*source, name, seen_in(*source, name)) != CopyTarget::Copied::yes) {
      return false;
    }
  }
  return true;
}

// The whole of a second run, in a process of its own: 0 when all its copies
// took their names.
int second_run(std::string_view from, std::string_view to, int pictures) {
  auto into = CopyTarget::open(to);
  return into && copy_pictures(*into, from, 0, pictures) &&
                 into->finish().copied == CopyTarget::Copied::yes
             ? 0
             : 1;
}

#ifdef _WIN32
// The second run of the test below, when it starts this program for it.
TEST(SecondRun, CopiesAsTheTestBelowAsks) {
  const char* from = std::getenv("VANTREL_SECOND_RUN_FROM");
  const char* to = std::getenv("VANTREL_SECOND_RUN_TO");
  if (!from || !to) GTEST_SKIP() << "only a part of the test of two runs at once";
  std::exit(second_run(from, to, 600));
}

// Runs the second run in a process of its own to its end; its exit code.
int run_second(const std::string& from, const std::string& to) {
  ::SetEnvironmentVariableA("VANTREL_SECOND_RUN_FROM", from.c_str());
  ::SetEnvironmentVariableA("VANTREL_SECOND_RUN_TO", to.c_str());
  wchar_t self[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=SecondRun.*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const bool started = ::CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
  ::SetEnvironmentVariableA("VANTREL_SECOND_RUN_FROM", nullptr);
  ::SetEnvironmentVariableA("VANTREL_SECOND_RUN_TO", nullptr);
  if (!started) return -1;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
#else
int run_second(const std::string& from, const std::string& to) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(second_run(from, to, 600));
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

// Two runs of 600 pictures into one new folder at once: the second starts,
// clears what killed runs left there and makes and names all its copies
// while the first holds half of its own under temporary names. Neither
// removes the other's copies, both end whole, and the first run's pictures,
// named last, are the ones there, with no temporary file left.
TEST_F(FsTest, TwoRunsIntoOneFolderAtOnceBothEndWhole) {
  constexpr int kPictures = 600;
  for (int i = 0; i < kPictures; ++i) {
    write("first/pic" + std::to_string(i) + ".jpg", "the first run's picture " + std::to_string(i));
    write("second/pic" + std::to_string(i) + ".jpg", "the second run's " + std::to_string(i));
  }
  fs::create_directories(c_drive("dst"));
  auto into = CopyTarget::open("C:/dst");
  ASSERT_TRUE(into);
  ASSERT_TRUE(copy_pictures(*into, "C:/first", 0, kPictures / 2));
  EXPECT_EQ(run_second("C:/second", "C:/dst"), 0);
  ASSERT_TRUE(copy_pictures(*into, "C:/first", kPictures / 2, kPictures));
  EXPECT_EQ(into->finish().copied, CopyTarget::Copied::yes);
  const auto names = list_folder("C:/dst");
  ASSERT_TRUE(names);
  EXPECT_EQ(names->size(), std::size_t{kPictures});
  for (int i = 0; i < kPictures; ++i) {
    const std::string name = "pic" + std::to_string(i) + ".jpg";
    EXPECT_EQ(read_file("C:/dst/" + name), "the first run's picture " + std::to_string(i)) << name;
  }
}

#ifndef _WIN32
// The file another program writes to while it is copied.
std::string written_meanwhile;

// A picture written to by another program while its bytes are copied (here:
// the moment the copy has opened it, after its look at it) is not the file
// that was examined: nothing of it takes its name, and an older picture of
// that name stays as it was.
TEST_F(FsTest, APictureChangedWhileItIsCopiedLeavesNothing) {
  write("src/new.jpg", "the picture as examined");
  write("src/old.jpg", "the picture as examined");
  write("dst/old.jpg", "the older picture");
  const auto source = Folder::open("C:/src");
  auto target = CopyTarget::open("C:/dst");
  ASSERT_TRUE(source && target);
  for (const char* name : {"new.jpg", "old.jpg"}) {
    const FileSeen seen = seen_in(*source, name);
    written_meanwhile = c_drive(std::string("src/") + name).string();
    faults::watch_opens(
        [] { std::ofstream(written_meanwhile, std::ios::app) << ", and more written meanwhile"; });
    const auto copied = target->copy_in(*source, name, seen);
    faults::watch_opens(nullptr);
    EXPECT_EQ(copied, CopyTarget::Copied::changed) << name;
  }
  ASSERT_EQ(target->finish().copied, CopyTarget::Copied::yes);
  EXPECT_EQ(list_folder("C:/dst"), std::vector<std::string>{"old.jpg"});
  EXPECT_EQ(read_file("C:/dst/old.jpg"), "the older picture");
}
#endif

#ifndef _WIN32
// Where the file system makes no files without a name (a USB stick's, a
// share), each copy goes through a temporary name, and is as whole or absent:
// new and replacing copies arrive whole; a copy whose close fails leaves the
// older picture as it was, a new one absent, and no temporary file.
TEST_F(FsTest, WithoutFilesWithoutANameCopiesGoThroughATemporaryName) {
  write("src/new.jpg", "a new picture");
  write("src/old.jpg", "the newer picture");
  write("src/other.jpg", "another picture");
  write("src/last.jpg", "the last picture");
  write("dst/old.jpg", "the older picture");
  write("dst/last.jpg", "the older last picture");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok = testing::forbid_unnamed_files();
    ok = ok && copy_into("C:/src", "new.jpg", "C:/dst") && copy_into("C:/src", "old.jpg", "C:/dst");
    faults::arm(faults::Step::close, 1);
    ok = ok && !copy_into("C:/src", "other.jpg", "C:/dst");
    faults::arm(faults::Step::close, 1);
    ok = ok && !copy_into("C:/src", "last.jpg", "C:/dst");
    faults::disarm();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto names = list_folder("C:/dst");
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"last.jpg", "new.jpg", "old.jpg"}));
  EXPECT_EQ(read_file("C:/dst/new.jpg"), "a new picture");
  EXPECT_EQ(read_file("C:/dst/old.jpg"), "the newer picture");
  EXPECT_EQ(read_file("C:/dst/last.jpg"), "the older last picture");
}
#endif

// A folder in the way of a picture's name cannot be replaced; the copy fails
// and leaves nothing of its own behind.
TEST_F(FsTest, CopyOntoAFolderFailsAndLeavesNothing) {
  write("src/pic.jpg", "picture");
  write("dst/pic.jpg/inside", "x");
  EXPECT_FALSE(copy_into("C:/src", "pic.jpg", "C:/dst"));
  EXPECT_EQ(list_folder("C:/dst"), std::vector<std::string>{"pic.jpg"});
}

TEST_F(FsTest, AReadOnlyFileIsNotRewritten) {
  write("games/Lumetra.gamedef", "old");
  drive_.make_read_only("games/Lumetra.gamedef");
  EXPECT_FALSE(rewrite_file("C:/games/Lumetra.gamedef", "new"));
  EXPECT_EQ(read_file("C:/games/Lumetra.gamedef"), "old");
  EXPECT_EQ(list_folder("C:/games"), std::vector<std::string>{"Lumetra.gamedef"});
}

#ifdef _WIN32
// A device is no file to read, though it opens.
TEST_F(FsTest, ADeviceIsNoFile) {
  EXPECT_EQ(read_file("NUL"), std::nullopt);
  EXPECT_FALSE(ReadFile::open("NUL"));
}

// The attributes stand where Linux has permissions: the rewrite must carry
// them over to the new content.
TEST_F(FsTest, RewriteKeepsAttributesAndLeavesNoTemporaryFile) {
  write("games/Lumetra.gamedef", "old");
  const auto target = c_drive("games/Lumetra.gamedef");
  ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(rewrite_file("C:/games/Lumetra.gamedef", "new content"));
  EXPECT_EQ(read_file("C:/games/Lumetra.gamedef"), "new content");
  EXPECT_TRUE(::GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(list_folder("C:/games"), std::vector<std::string>{"Lumetra.gamedef"});
}

// The game holding its files open without letting others replace them: the
// rewrite and the copy must fail and leave the old bytes whole. (A read-only
// attribute would do on Windows, but Wine running as root ignores it.)
TEST_F(FsTest, TargetsHeldOpenFailAndStayWhole) {
  write("games/Lumetra.gamedef", "old");
  write("src/pic.jpg", "new");
  write("dst/pic.jpg", "old");
  std::vector<HANDLE> held;
  for (const char* path : {"games/Lumetra.gamedef", "dst/pic.jpg"}) {
    held.push_back(::CreateFileW(c_drive(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(held.back(), INVALID_HANDLE_VALUE) << path;
  }
  EXPECT_FALSE(rewrite_file("C:/games/Lumetra.gamedef", "new"));
  EXPECT_FALSE(copy_into("C:/src", "pic.jpg", "C:/dst"));
  for (HANDLE handle : held) ::CloseHandle(handle);
  EXPECT_EQ(read_file("C:/games/Lumetra.gamedef"), "old");
  EXPECT_EQ(list_folder("C:/games"), std::vector<std::string>{"Lumetra.gamedef"});
  EXPECT_EQ(read_file("C:/dst/pic.jpg"), "old");
}

// Windows names ignore letter case, so the copy replaces the picture there.
TEST_F(FsTest, CopyReplacesANameOfAnotherLetterCase) {
  write("src/A.JPG", "the new picture");
  write("dst/a.jpg", "old");
  EXPECT_TRUE(copy_into("C:\\src", "A.JPG", "C:\\dst"));
  const auto names = list_folder("C:\\dst");
  ASSERT_TRUE(names);
  ASSERT_EQ(names->size(), 1u);
  EXPECT_EQ(read_file("C:/dst/" + names->front()), "the new picture");
}

// The same holds for a name that an earlier copy of the same run made.
TEST_F(FsTest, CopiesOfOneRunReplaceEachOtherWhateverTheirLetterCase) {
  write("one/Pic.jpg", "first");
  write("two/PIC.JPG", "second");
  fs::create_directories(c_drive("dst"));
  const auto one = Folder::open("C:/one");
  const auto two = Folder::open("C:/two");
  auto target = CopyTarget::open("C:/dst");
  ASSERT_TRUE(one && two && target);
  EXPECT_EQ(target->copy_in(*one, "Pic.jpg", seen_in(*one, "Pic.jpg")), CopyTarget::Copied::yes);
  EXPECT_EQ(target->copy_in(*two, "PIC.JPG", seen_in(*two, "PIC.JPG")), CopyTarget::Copied::yes);
  EXPECT_EQ(target->finish().copied, CopyTarget::Copied::yes);
  EXPECT_EQ(list_folder("C:/dst"), std::vector<std::string>{"Pic.jpg"});
  EXPECT_EQ(read_file("C:/dst/Pic.jpg"), "second");
}
// The drive's root as the picker gives it ("C:\\") is a folder like any
// other: it lists without "." and "..", opens its entries by name, and takes
// copies under the picture's own name.
TEST_F(FsTest, TheDriveRootIsAFolderLikeAnyOther) {
  write("vantrel-root-test.jpg", "0123");
  write("pics/a.jpg", "picture");
  auto root = Folder::open("C:\\");
  ASSERT_TRUE(root);
  const auto names = root->entries();
  ASSERT_TRUE(names);
  EXPECT_EQ(std::count(names->begin(), names->end(), "vantrel-root-test.jpg"), 1);
  EXPECT_EQ(std::count(names->begin(), names->end(), "."), 0);
  auto file = root->open_file("vantrel-root-test.jpg");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 4u);
  EXPECT_TRUE(copy_into("C:\\pics", "a.jpg", "C:\\"));
  EXPECT_EQ(read_file("C:\\a.jpg"), "picture");
}
#else
TEST_F(FsTest, RewriteKeepsPermissionsAndLeavesNoTemporaryFile) {
  write("games/Lumetra.gamedef", "old");
  fs::permissions(c_drive("games/Lumetra.gamedef"), fs::perms(0640));
  EXPECT_TRUE(rewrite_file("C:/games/Lumetra.gamedef", "new content"));
  EXPECT_EQ(read_file("C:/games/Lumetra.gamedef"), "new content");
  EXPECT_EQ(fs::status(c_drive("games/Lumetra.gamedef")).permissions(), fs::perms(0640));
  EXPECT_EQ(list_folder("C:/games"), std::vector<std::string>{"Lumetra.gamedef"});
}

// Root rewriting the game file leaves it its owner, so the game's user can
// still change it.
TEST_F(FsTest, RewriteAsRootKeepsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root gives files to others";
  write("games/Lumetra.gamedef", "old");
  ASSERT_EQ(::chown(c_drive("games/Lumetra.gamedef").c_str(), 1234, 5678), 0);
  EXPECT_TRUE(rewrite_file("C:/games/Lumetra.gamedef", "new"));
  struct stat st {};
  ASSERT_EQ(::stat(c_drive("games/Lumetra.gamedef").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
  EXPECT_EQ(read_file("C:/games/Lumetra.gamedef"), "new");
}

// What is no regular file does not open for reading, and nothing waits: a
// FIFO without a writer, a device without an end, a folder, broken links.
TEST_F(FsTest, OnlyRegularFilesOpenForReading) {
  fs::create_directories(c_drive("odd"));
  ASSERT_EQ(::mkfifo(c_drive("odd/pipe").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", c_drive("odd/zero"));
  fs::create_symlink("loop", c_drive("odd/loop"));
  fs::create_symlink("gone", c_drive("odd/dangling"));
  for (const char* name : {"pipe", "zero", "loop", "dangling", ""}) {
    const std::string path = std::string("C:/odd/") + name;
    EXPECT_FALSE(ReadFile::open(path)) << name;
    EXPECT_EQ(read_file(path), std::nullopt) << name;
    EXPECT_FALSE(FileBytes::open(path)) << name;
  }
  const auto folder = Folder::open("C:/odd");
  ASSERT_TRUE(folder);
  for (const char* name : {"pipe", "zero", "loop", "dangling"}) {
    EXPECT_FALSE(folder->open_file(name)) << name;
    folder->announce(name);  // reads nothing and waits for nothing
  }
  EXPECT_FALSE(Folder::open("C:/odd/pipe"));
}

// Copied from a cold disk, each next picture is announced while one is
// copied, and every copy is whole, also where the next one is gone or is no
// regular file.
TEST_F(FsTest, ACopyFromAColdDiskIsWholeWithEachNextPictureAnnounced) {
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    names.push_back("pic" + std::to_string(i) + ".jpg");
    write("src/" + names.back(), std::string(50'000 + i, static_cast<char>('a' + i)));
  }
  names.insert(names.begin() + 5, "gone.jpg");
  ASSERT_EQ(::mkfifo(c_drive("src/pipe.jpg").c_str(), 0644), 0);
  names.insert(names.begin() + 9, "pipe.jpg");
  for (const auto& entry : fs::directory_iterator(c_drive("src"))) {
    if (!entry.is_regular_file()) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
  fs::create_directories(c_drive("dst"));
  const auto from = Folder::open("C:/src");
  auto into = CopyTarget::open("C:/dst");
  ASSERT_TRUE(from && into);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    const bool copied =
        into->copy_in(*from, names[i], seen_in(*from, names[i]), {}, last ? nullptr : &*from,
                      last ? std::string_view() : names[i + 1]) == CopyTarget::Copied::yes;
    EXPECT_EQ(copied, names[i] != "gone.jpg" && names[i] != "pipe.jpg") << names[i];
  }
  ASSERT_EQ(into->finish().copied, CopyTarget::Copied::yes);
  for (int i = 0; i < 20; ++i) {
    const std::string name = "pic" + std::to_string(i) + ".jpg";
    EXPECT_EQ(read_file("C:/dst/" + name), read_file("C:/src/" + name)) << name;
  }
}

// A copy is written as a file without a name and linked once whole: by its
// descriptor where the system lets the process (root; on newer kernels the
// process that made the file), through /proc where it does not. Either way
// it arrives whole under its own name.
TEST_F(FsTest, ACopyByAnOrdinaryUserIsWholeAndNamed) {
  write("src/a.jpg", std::string(70'000, 'a'));
  write("src/b.jpg", std::string(3, 'b'));
  fs::create_directories(c_drive("dst"));
  const auto copy_both = [&] {
    const auto from = Folder::open("C:/src");
    auto into = CopyTarget::open("C:/dst");
    return from && into &&
           into->copy_in(*from, "a.jpg", seen_in(*from, "a.jpg"), {}, &*from, "b.jpg") ==
               CopyTarget::Copied::yes &&
           into->copy_in(*from, "b.jpg", seen_in(*from, "b.jpg")) == CopyTarget::Copied::yes &&
           into->finish().copied == CopyTarget::Copied::yes;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(copy_both());
  } else {
    // Root reads and writes anywhere, so the copy is made as an ordinary
    // user, into a folder that user may write.
    fs::permissions(c_drive("dst"), fs::perms::all);
    fs::permissions(c_drive("dst").parent_path(), fs::perms(0755));
    fs::permissions(c_drive("dst").parent_path().parent_path(), fs::perms(0755));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
      ::_exit(dropped && copy_both() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(read_file("C:/dst/a.jpg"), std::string(70'000, 'a'));
  EXPECT_EQ(read_file("C:/dst/b.jpg"), "bbb");
  auto listed = list_folder("C:/dst");
  ASSERT_TRUE(listed);
  std::ranges::sort(*listed);
  EXPECT_EQ(*listed, (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

// Copies wait held open as files without a name, as many as a quarter of
// the files the process could still open when the target was opened. Where
// the rest of the program opens more meanwhile and none are left, the copies
// held so far wait under temporary names instead, and every copy still
// arrives whole under its own name.
TEST_F(FsTest, ACopyThatRunsOutOfDescriptorsLetsItsHeldCopiesGo) {
  constexpr int kPictures = 40;
  for (int i = 0; i < kPictures; ++i) {
    write("src/p" + std::to_string(i) + ".jpg", std::string(1000 + i, static_cast<char>('a' + i)));
  }
  fs::create_directories(c_drive("dst"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{64, 64};
    bool ok = ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    const auto from = Folder::open("C:/src");
    auto into = CopyTarget::open("C:/dst");
    ok = ok && from && into;
    // What the rest of the program might open: all but a few of the files
    // the process may hold, after the first copies.
    std::vector<int> others;
    for (int i = 0; i < kPictures && ok; ++i) {
      if (i == 4) {
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) others.push_back(fd);
        for (int k = 0; k < 3 && !others.empty(); ++k) {
          ::close(others.back());
          others.pop_back();
        }
      }
      const std::string name = "p" + std::to_string(i) + ".jpg";
      ok = into->copy_in(*from, name, seen_in(*from, name)) == CopyTarget::Copied::yes;
    }
    ok = ok && into->finish().copied == CopyTarget::Copied::yes;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto listed = list_folder("C:/dst");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size(), static_cast<std::size_t>(kPictures));
  for (int i = 0; i < kPictures; ++i) {
    const std::string name = "p" + std::to_string(i) + ".jpg";
    EXPECT_EQ(read_file("C:/dst/" + name), std::string(1000 + i, static_cast<char>('a' + i)))
        << name;
  }
}

TEST_F(FsTest, RewriteReplacesTheFileALinkPointsTo) {
  write("real/Lumetra.gamedef", "old");
  fs::create_directories(c_drive("games"));
  fs::create_symlink(c_drive("real/Lumetra.gamedef"), c_drive("games/Lumetra.gamedef"));
  EXPECT_TRUE(rewrite_file("C:/games/Lumetra.gamedef", "new"));
  EXPECT_TRUE(fs::is_symlink(c_drive("games/Lumetra.gamedef")));
  EXPECT_EQ(read_file("C:/real/Lumetra.gamedef"), "new");
}

#endif

// Names outside ASCII travel as UTF-8 through the program and reach the disk
// as the same characters.
TEST_F(FsTest, NamesOutsideAsciiSurviveEveryOperation) {
  write("Bilder/Z\u00fcrich \u5199\u771f/\u00e9t\u00e9.jpg", "picture");
  const std::string folder = "C:\\Bilder\\Z\u00fcrich \u5199\u771f";
  EXPECT_TRUE(is_folder(folder));
  EXPECT_EQ(list_folder(folder), std::vector<std::string>{"\u00e9t\u00e9.jpg"});
  EXPECT_EQ(create_folders("C:\\Ziel\\\u00c5r"), CreateResult::created);
  EXPECT_TRUE(copy_into(folder, "\u00e9t\u00e9.jpg", "C:\\Ziel\\\u00c5r"));
  EXPECT_EQ(read_file("C:/Ziel/\u00c5r/\u00e9t\u00e9.jpg"), "picture");
  EXPECT_TRUE(fs::exists(c_drive("Ziel/\u00c5r/\u00e9t\u00e9.jpg")));
  auto opened = Folder::open(folder);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(opened->open_file("\u00e9t\u00e9.jpg"));
}

TEST_F(FsTest, CopyOntoItselfLeavesThePictureAlone) {
  write("pics/a.jpg", "picture");
  EXPECT_TRUE(copy_into("C:/pics", "a.jpg", "C:\\pics\\"));
  EXPECT_TRUE(copy_into("C:/pics", "a.jpg", "C:/pics/../pics"));
  EXPECT_EQ(read_file("C:/pics/a.jpg"), "picture");
}

TEST_F(FsTest, FolderOpensItsEntriesByName) {
  write("pics/a.jpg", "0123456789");
  fs::create_directories(c_drive("pics/holiday.jpg"));
  auto folder = Folder::open("C:\\pics\\");
  ASSERT_TRUE(folder);
  auto file = folder->open_file("a.jpg");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size(), 10u);
  std::uint8_t buffer[4];
  EXPECT_EQ(file->read_at(8, buffer), 2u);
  EXPECT_EQ(buffer[0], '8');
  EXPECT_EQ(file->read_at(100, buffer), 0u);
  EXPECT_FALSE(folder->open_file("holiday.jpg"));
  EXPECT_FALSE(folder->open_file("missing.jpg"));
  EXPECT_FALSE(folder->open_file("../pics/a.jpg"));
  EXPECT_FALSE(folder->open_file(std::string(300, 'x')));
}

}  // namespace
}  // namespace platform
