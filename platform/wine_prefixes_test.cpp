/*
 * Builds small home folders on disk and checks which Wine prefixes the search reports for one game
 * file, under which label and in what order. The fixture gives a test an empty home and clears the
 * settled prefix, which is shared state that would otherwise carry over into the next test. A test
 * writes launcher settings and game files below that home, then compares the whole list from
 * found() with the expected lines, so an extra or repeated prefix fails as surely as a missing
 * one. The later tests also check how WINEPREFIX and a settled prefix steer both the search and
 * the path conversions.
 */
#include "platform/wine_prefixes.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/internal/wine_prefix_posix.hpp"
#include "platform/path_text.hpp"
#include "platform/testing/temp_home.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// game_in() lays the file out under drive_c at this same path, so the two must change together.
constexpr const char* kGameFile = "c:/velcon/games/Lumetra.gamedef";

// A home folder of its own, laid out as the launchers lay theirs out, with
// WINEPREFIX unset and nothing settled.
class LauncherHome : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.emplace();
    home_ = temp_->home();
    wine_prefix_parts::settled_prefix().reset();
  }
  // The order matters: a folder without permissions cannot be listed or emptied, so access comes
  // back before the home goes. The error code keeps permissions() from throwing in the tests that
  // make no such folder.
  void TearDown() override {
    wine_prefix_parts::settled_prefix().reset();
    std::error_code ignored;
    fs::permissions(home_ / "unreadable", fs::perms::owner_all, ignored);
    temp_.reset();
  }

  void write(const fs::path& relative, const std::string& text) { temp_->write(relative, text); }
  // A prefix with the game in it, its folders in the letter case given.
  void game_in(const fs::path& prefix, const std::string& games = "velcon/games") {
    write(prefix / "drive_c" / games / "Lumetra.gamedef", "imagedirlist=[]\r\n");
  }
  // One line per prefix, its label and then its folder relative to the home, so that expectations
  // do not depend on where the temporary home lies. lexically_relative works on the text alone, so
  // a symlink on the way stays in the line as the search named it.
  std::vector<std::string> found() {
    std::vector<std::string> lines;
    for (const WinePrefix& p : prefixes_holding(kGameFile))
      lines.push_back(prefix_label(p) + " " + p.folder.lexically_relative(home_).string());
    return lines;
  }

  // Optional so that one test can drop its home and make another, as the loop over launchers does.
  std::optional<testing::TempHome> temp_;
  fs::path home_;
};

TEST_F(LauncherHome, EachLaunchersPrefixIsFoundWhereItKeepsIt) {
  struct Case {
    const char* launcher;
    std::vector<std::pair<std::string, std::string>> files;  // laid out besides the game
    const char* prefix;                                      // where the game is
    const char* found;                                       // what is found
  };
  // The label's name comes from the settings where they give one, else from a file or folder name:
  // lumetra-1700000000.yml gives "lumetra", "name: Lumetra" gives "Lumetra", and Steam's
  // compatdata/77 without a manifest gives "77".
  const Case kCases[] = {
      {"plain Wine", {}, ".wine", "Wine .wine"},
      {"Lutris, its settings",
       {{".config/lutris/games/lumetra-1700000000.yml",
         "game:\n  exe: x.exe\n  prefix: ~/Prefixes/lum\nwine: {}\n"}},
       "Prefixes/lum",
       "Lutris: lumetra Prefixes/lum"},
      {"Lutris, its newer settings' place with a name",
       {{".local/share/lutris/games/lumetra-1.yml", "name: Lumetra\ngame:\n  prefix: PREFIX\n"}},
       "elsewhere/lum",
       "Lutris: Lumetra elsewhere/lum"},
      {"Lutris, its default folder", {}, "Games/lumetra", "Lutris: lumetra Games/lumetra"},
      {"Bottles, with its bottle.yml",
       {{".local/share/bottles/bottles/Gaming/bottle.yml", "Name: My Games\nArch: win64\n"}},
       ".local/share/bottles/bottles/Gaming",
       "Bottles: My Games .local/share/bottles/bottles/Gaming"},
      {"Bottles as a Flatpak",
       {},
       ".var/app/com.usebottles.bottles/data/bottles/bottles/B",
       "Bottles: B .var/app/com.usebottles.bottles/data/bottles/bottles/B"},
      {"Steam's Proton, with the game's manifest",
       {{".local/share/Steam/steamapps/appmanifest_4242.acf",
         "\"AppState\" { \"appid\" \"4242\" \"name\" \"Lumetra\" }"}},
       ".local/share/Steam/steamapps/compatdata/4242/pfx",
       "Steam: Lumetra .local/share/Steam/steamapps/compatdata/4242/pfx"},
      {"Steam as Debian installs it, no manifest",
       {},
       ".steam/debian-installation/steamapps/compatdata/77/pfx",
       "Steam: 77 .steam/debian-installation/steamapps/compatdata/77/pfx"},
      {"Steam, a second library",
       {{".local/share/Steam/steamapps/libraryfolders.vdf",
         "\"libraryfolders\" { \"0\" { \"path\" \"HOME/.local/share/Steam\" } \"1\" { \"path\" "
         "\"HOME/disk two/SteamLibrary\" } }"}},
       "disk two/SteamLibrary/steamapps/compatdata/9/pfx",
       "Steam: 9 disk two/SteamLibrary/steamapps/compatdata/9/pfx"},
      {"Steam as a Flatpak",
       {},
       ".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/5/pfx",
       "Steam: 5 .var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/5/pfx"},
      {"Heroic, its default place",
       {},
       "Games/Heroic/Prefixes/default/Lumetra",
       "Heroic: Lumetra Games/Heroic/Prefixes/default/Lumetra"},
      {"Heroic, a game's settings naming a Proton prefix",
       {{".config/heroic/GamesConfig/abc.json",
         "{\"abc\": {\"winePrefix\": \"PREFIX\", \"wineVersion\": {\"type\": \"proton\"}}}"}},
       "heroic/Lumetra/pfx",
       "Heroic: Lumetra heroic/Lumetra/pfx"},
      {"PlayOnLinux",
       {},
       ".PlayOnLinux/wineprefix/Lumetra",
       "PlayOnLinux: Lumetra .PlayOnLinux/wineprefix/Lumetra"},
      {"CrossOver", {}, ".cxoffice/Lumetra", "CrossOver: Lumetra .cxoffice/Lumetra"},
  };
  // Each case starts from an empty home, or the prefixes of earlier cases would be found too.
  // Tearing down first pairs with the SetUp() the framework has already run, and its own
  // TearDown() then ends the last case.
  for (const auto& c : kCases) {
    TearDown();
    SetUp();
    // For "heroic/Lumetra/pfx" the settings name heroic/Lumetra, while the game lies in the pfx
    // below it. Steam's prefixes end in /pfx as well, but their settings files have no "heroic" in
    // their path. The size check comes before files[0] is read, as many cases have no files.
    const std::string prefix = c.prefix;
    // What the settings name: the prefix, or for a Proton prefix the folder
    // that holds its pfx.
    const fs::path named = home_ / (prefix.ends_with("/pfx") && c.files.size() == 1 &&
                                            c.files[0].first.find("heroic") != std::string::npos
                                        ? fs::path(prefix).parent_path()
                                        : fs::path(prefix));
    // Taken by value, since the marks are replaced in the text and the table is const.
    for (auto [file, text] : c.files) {
      for (const auto& [mark, value] :
           {std::pair<std::string, std::string>{"PREFIX", named}, {"HOME", home_.string()}}) {
        // Searches anew after each replacement, because a text may hold a mark more than once, as
        // the second Steam library's does with HOME.
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
          text.replace(at, mark.size(), value);
      }
      write(file, text);
    }
    game_in(prefix);
    EXPECT_EQ(found(), std::vector<std::string>{c.found}) << c.launcher;
  }
}

TEST_F(LauncherHome, ThePrefixesHoldingTheGameEachOnceInTheirOrder) {
  game_in(".wine", "Velcon/GAMES");  // letter case as Windows compares it
  game_in("Games/lumetra");
  // Names the folder that the default Games place leads to as well; it must be listed once.
  write(".config/lutris/games/lumetra-1.yml", "game:\n  prefix: ~/Games/lumetra\n");
  fs::create_directories(home_ / "Games/other/drive_c");  // a prefix without the game
  game_in(".local/share/Steam/steamapps/compatdata/1/pfx");
  fs::create_directories(home_ / ".steam");
  // The same Steam library is now reachable by two paths that differ as text. One entry is
  // expected, under the .steam/steam path.
  fs::create_directory_symlink(home_ / ".local/share/Steam", home_ / ".steam/steam");
  EXPECT_EQ(found(),
            (std::vector<std::string>{"Wine .wine", "Lutris: lumetra Games/lumetra",
                                      "Steam: 1 .steam/steam/steamapps/compatdata/1/pfx"}));
}

TEST_F(LauncherHome, SettingsThatCannotBeReadArePassedOver) {
  game_in("Games/lumetra");
  write(".config/lutris/games/broken.yml", "game: [unclosed\n");
  write(".config/lutris/games/relative.yml", "game:\n  prefix: Games/lumetra\n");
  write(".config/heroic/GamesConfig/broken.json", "{\"a\": ");
  write(".local/share/Steam/steamapps/libraryfolders.vdf", "\"libraryfolders\" { \"0\" {");
  // A folder bears a settings file's name here, and next comes a FIFO: opening one to read
  // normally blocks until a writer comes, so a search that opened it would hang instead of
  // failing.
  fs::create_directories(home_ / ".config/lutris/games/folder.yml");
  ::mkfifo((home_ / ".config/heroic/GamesConfig/fifo.json").c_str(), 0600);
  write("unreadable/lutris.yml", "game:\n  prefix: /nowhere\n");
  // Done after the file is written, since nothing can be created in the folder once its
  // permissions are gone.
  fs::permissions(home_ / "unreadable", fs::perms::none);
  EXPECT_EQ(found(), std::vector<std::string>{"Lutris: lumetra Games/lumetra"});
}

TEST_F(LauncherHome, WinePrefixOrASettledPrefixIsLookedInAlone) {
  game_in(".wine");
  game_in("Games/lumetra");
  EXPECT_EQ(found().size(), 2u);
  ::setenv("WINEPREFIX", (home_ / "elsewhere").c_str(), 1);
  // WINEPREFIX names a folder that does not exist, yet the two prefixes found just before are no
  // longer reported.
  EXPECT_TRUE(found().empty());
  // The conversion needs no existing folder: c:/x simply becomes drive_c/x below the prefix.
  EXPECT_EQ(native_path("c:/x"), home_ / "elsewhere/drive_c/x");
  ::unsetenv("WINEPREFIX");
  settle_wine_prefix(home_ / "Games/lumetra");
  // Empty even though the settled prefix holds the game: once one is settled, the search offers
  // none, not even that one.
  EXPECT_TRUE(found().empty());
  // The drive letter counts in either case and backslashes separate folders; the way back gives a
  // capital C: and forward slashes.
  EXPECT_EQ(native_path("C:\\velcon"), home_ / "Games/lumetra/drive_c/velcon");
  EXPECT_EQ(path_text_from_native(home_ / "Games/lumetra/drive_c/Pics"), "C:/Pics");
  // Settled, the prefix outweighs WINEPREFIX too.
  ::setenv("WINEPREFIX", (home_ / "elsewhere").c_str(), 1);
  EXPECT_EQ(native_path("c:/x"), home_ / "Games/lumetra/drive_c/x");
}

TEST_F(LauncherHome, NoPlaceAtAllFindsNothing) {
  // The search keeps only prefixes that hold the game, whereas launcher_prefixes() lists ~/.wine
  // without looking whether it is there.
  EXPECT_TRUE(found().empty());
  EXPECT_EQ(launcher_prefixes(home_ / "missing").size(), 1u);  // ~/.wine, always named
}

}  // namespace
}  // namespace platform
