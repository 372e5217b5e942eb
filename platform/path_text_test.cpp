/*
 * Checks how Windows path text becomes a file on disk and how a chosen folder becomes text again.
 * Each system has its own tests, and GameReachTest is built on both. On Linux, PathTextTest works
 * with a prefix that is only a name, while PrefixOnDisk builds a real one, which the lookup
 * without regard to case and the way back to a drive need. Both fixtures set WINEPREFIX
 * themselves, as the environment is shared by the whole process. They count on no settled prefix,
 * because native_path would prefer that to the variable.
 */
#include "platform/path_text.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// Windows needs no drive mapping: the text is the path, only turned from
// UTF-8 into the system's UTF-16, and a chooser's result comes back unchanged.
TEST(PathTextTest, TextIsThePathOnWindows) {
  struct Case {
    const char* text;
    const wchar_t* native;
  };
  constexpr Case kCases[] = {
      {"c:/velcon/games/Lumetra.gamedef", L"c:/velcon/games/Lumetra.gamedef"},
      {"C:\\", L"C:\\"},
      {"C:\\Bilder\\Z\u00fcrich \u5199\u771f", L"C:\\Bilder\\Z\u00fcrich \u5199\u771f"},
      {"relative/pics", L"relative/pics"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(native_path(c.text).wstring(), c.native) << c.text;
    // Backslashes and the case of the drive letter must survive the round trip, so the text is
    // compared exactly.
    EXPECT_EQ(path_text_from_native(native_path(c.text)), c.text);
  }
}

TEST(PathTextTest, JoinPutsOneSeparatorBetween) {
  EXPECT_EQ(join("C:\\Pics\\", "a.jpg"), "C:\\Pics\\a.jpg");
  EXPECT_EQ(join("C:/Pics", "a.jpg"), "C:/Pics/a.jpg");
  EXPECT_EQ(join("C:\\", "a.jpg"), "C:\\a.jpg");
}
#else
class PathTextTest : public ::testing::Test {
 protected:
  // With nothing at /prefix the first lookup fails and the later names are not looked up, so the
  // names come out as typed.
  void SetUp() override { ::setenv("WINEPREFIX", "/prefix", 1); }
};

TEST_F(PathTextTest, MapsDrivesAsWineDoes) {
  struct Case {
    const char* text;
    const char* native;
  };
  constexpr Case kCases[] = {
      {"c:/velcon/games/Lumetra.gamedef", "/prefix/drive_c/velcon/games/Lumetra.gamedef"},
      {"C:\\", "/prefix/drive_c/"},
      {"C:", "/prefix/drive_c"},
      {"c:\\ExtraImages", "/prefix/drive_c/ExtraImages"},
      {"C:\\Pics\\holiday\\", "/prefix/drive_c/Pics/holiday/"},
      {"C:/a//b\\/c", "/prefix/drive_c/a/b/c"},
      {"d:/music", "/prefix/dosdevices/d:/music"},
      {"Z:\\home\\user", "/prefix/dosdevices/z:/home/user"},
      {"/home/user/pictures", "/home/user/pictures"},
      // The backslash the run puts after the folder the chooser opens in.
      {"/home/user/My Trip\\", "/home/user/My Trip"},
      {"/home/user/a\\b", "/home/user/a\\b"},
      {"relative/pics", "relative/pics"},
      {"", ""},
  };
  for (const auto& c : kCases) EXPECT_EQ(native_path(c.text).string(), c.native) << c.text;
}

TEST_F(PathTextTest, FallsBackToHomeWineWithoutPrefix) {
  ::unsetenv("WINEPREFIX");
  ::setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(native_path("c:/x").string(), "/home/someone/.wine/drive_c/x");
}

// A real prefix on disk, laid out as Wine lays one out: drive_c, and the
// dosdevices links c: and z: (to "/"), plus a d: for a folder of its own.
class PrefixOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the template has to be a string that can be
    // changed.
    std::string templ = (fs::temp_directory_path() / "vantrel-prefix-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    // path_text_from_native resolves links before it compares folders. If the temporary folder
    // itself lay behind a link, the expected "Z:" text would not match without this.
    root_ = fs::canonical(templ);
    fs::create_directories(root_ / "prefix/drive_c/Velcon/Games");
    fs::create_directories(root_ / "prefix/dosdevices");
    fs::create_directories(root_ / "media/stick");
    fs::create_directories(root_ / "elsewhere");
    // A relative target counts from the folder that holds the link, so this one leads from
    // dosdevices to prefix/drive_c.
    fs::create_directory_symlink("../drive_c", root_ / "prefix/dosdevices/c:");
    fs::create_directory_symlink(root_ / "media", root_ / "prefix/dosdevices/d:");
    ::setenv("WINEPREFIX", (root_ / "prefix").c_str(), 1);
  }
  // remove_all deletes a link itself and does not follow it, so z: can point to "/" without
  // anything outside the tree being removed.
  void TearDown() override { fs::remove_all(root_); }
  // Left out of SetUp because with z: in place every absolute folder lies on a drive, and the test
  // of a folder that no drive reaches needs one that does not.
  void link_z() { fs::create_directory_symlink("/", root_ / "prefix/dosdevices/z:"); }
  fs::path root_;
};

TEST_F(PrefixOnDisk, NamesAreFoundWithoutRegardToCase) {
  const fs::path c = root_ / "prefix/drive_c";
  std::ofstream(c / "Velcon/Games/Lumetra.gamedef") << "x";
  // Pics and PICS make "pIcs" ambiguous, so the typed name stays. The two can only exist side by
  // side on a file system that tells case apart.
  fs::create_directories(c / "Pics");
  fs::create_directories(c / "PICS");
  fs::create_directories(c / "Both/pics");
  fs::create_directories(c / "Both/Pics");
  struct Case {
    const char* text;
    fs::path native;
  };
  const Case kCases[] = {
      {"c:/velcon/games/Lumetra.gamedef", c / "Velcon/Games/Lumetra.gamedef"},
      {"C:\\VELCON\\GAMES\\lumetra.GAMEDEF", c / "Velcon/Games/Lumetra.gamedef"},
      {"c:/velcon/games/", c / "Velcon/Games/"},
      // Below the first missing name the rest is as typed, ready to be made.
      {"c:/velcon/GAMES/New/Deeper", c / "Velcon/Games/New/Deeper"},
      // Two entries match without regard to case: neither is Wine's choice.
      {"c:/pIcs/a.jpg", c / "pIcs/a.jpg"},
      // The exact case wins where it exists.
      {"c:/both/Pics", c / "Both/Pics"},
      {"c:/both/pics", c / "Both/pics"},
      {"d:/STICK", root_ / "prefix/dosdevices/d:/stick"},
  };
  for (const auto& k : kCases) EXPECT_EQ(native_path(k.text), k.native) << k.text;
}

TEST_F(PrefixOnDisk, ChosenFoldersComeBackWithTheirDrive) {
  link_z();
  struct Case {
    fs::path native;
    std::string text;
  };
  const Case kCases[] = {
      {root_ / "prefix/drive_c", "C:/"},
      {root_ / "prefix/drive_c/", "C:/"},
      {root_ / "prefix/drive_c/Velcon/Games", "C:/Velcon/Games"},
      {root_ / "prefix/drive_c/Velcon/Games/", "C:/Velcon/Games"},
      {root_ / "prefix/drive_c/New Folder/Two", "C:/New Folder/Two"},
      {root_ / "prefix/dosdevices/c:/Velcon", "C:/Velcon"},
      // The longest root wins: d: over z:.
      {root_ / "media/stick", "D:/stick"},
      {root_ / "media", "D:/"},
      {root_ / "elsewhere/pics", "Z:" + (root_ / "elsewhere/pics").string()},
  };
  // The root of z: is "/", which has no components, so it fits every folder with length 0 and
  // loses to a longer root such as that of d:. For elsewhere/pics it is the only fit, and the
  // whole absolute path follows "Z:".
  for (const auto& k : kCases) EXPECT_EQ(path_text_from_native(k.native), k.text) << k.native;
  EXPECT_TRUE(game_can_reach(path_text_from_native(root_ / "elsewhere")));
}

TEST_F(PrefixOnDisk, AFolderNoDriveReachesStaysALocalPathTheGameCannotReach) {
  const fs::path outside = root_ / "elsewhere/pics";
  // Without z: the folder lies under neither drive_c nor media, so its own text comes back
  // unchanged.
  EXPECT_EQ(path_text_from_native(outside), outside.string());
  EXPECT_FALSE(game_can_reach(path_text_from_native(outside)));
  EXPECT_TRUE(game_can_reach("C:/ExtraImages/Cats"));
  EXPECT_TRUE(game_can_reach("d:\\x"));
  EXPECT_FALSE(game_can_reach("/home/u/pics"));
  EXPECT_FALSE(game_can_reach(""));
}

TEST_F(PathTextTest, JoinPutsOneSeparatorBetween) {
  EXPECT_EQ(join("C:\\Pics\\", "a.jpg"), "C:\\Pics\\a.jpg");
  EXPECT_EQ(join("C:/Pics", "a.jpg"), "C:/Pics/a.jpg");
  EXPECT_EQ(join("/tmp/x/", "a.jpg"), "/tmp/x/a.jpg");
}

#endif

// The game opens only names that Windows can hold.
TEST(GameReachTest, OnlyNamesWindowsCanHold) {
  struct Case {
    const char* text;
    bool reached;
  };
  // Device names are compared by the part before the first dot, without blanks at its end and
  // without regard to case: "aux .jpg" gives "AUX" and is refused. COM10 has five characters and
  // LPT0 a digit outside 1 to 9, so both pass.
  constexpr Case kCases[] = {
      {"C:/ExtraImages/Holiday 2026", true},
      {"C:\\ExtraImages\\Cats\\", true},
      {"C:/", true},
      {"C:/ExtraImages/Z\u00fcrich \u5199\u771f", true},
      {"C:/ExtraImages/a.b.c", true},
      {"C:/ExtraImages/.hidden", true},
      {"C:/ExtraImages/./x/../y", true},
      {"C:/ExtraImages/CONSOLE", true},
      {"C:/ExtraImages/COM10", true},
      {"C:/ExtraImages/LPT0", true},
      {"C:/ExtraImages/xCON", true},
      {"C:/ExtraImages/a<b", false},
      {"C:/ExtraImages/a>b", false},
      {"C:/ExtraImages/a:b", false},
      {"C:/ExtraImages/say \"cheese\"", false},
      {"C:/ExtraImages/a|b", false},
      {"C:/ExtraImages/why?", false},
      {"C:/ExtraImages/*", false},
      {"C:/ExtraImages/tab\there", false},
      {"C:/ExtraImages/\x7f is allowed", true},
      {"C:/ExtraImages/Dest.", false},
      {"C:/ExtraImages/Dest...", false},
      {"C:/ExtraImages/Dest   ", false},
      {"C:/ExtraImages/Dest. /x", false},
      {"C:/CON", false},
      {"C:/ExtraImages/con", false},
      {"C:/ExtraImages/Nul.txt", false},
      {"C:/ExtraImages/aux .jpg", false},
      {"C:/ExtraImages/PRN/below", false},
      {"C:/ExtraImages/com1", false},
      {"C:/ExtraImages/LPT9.tar.gz", false},
  };
  // Only the text is judged, so none of these folders has to exist. The check starts after the
  // drive's own colon, which is why "C:/" passes while the colon in "a:b" is refused.
  for (const auto& c : kCases) EXPECT_EQ(game_can_reach(c.text), c.reached) << c.text;
#ifndef _WIN32
  // On Linux, a local path outside the drives is out of the game's reach.
  EXPECT_FALSE(game_can_reach("/home/u/pics"));
  // Text without a drive is out of reach on Linux only; on Windows the same call gives true.
  EXPECT_FALSE(game_can_reach("relative"));
#endif
}

}  // namespace
}  // namespace platform
