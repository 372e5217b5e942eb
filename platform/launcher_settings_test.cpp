/*
 * Hands text in the formats of three game launchers to lutris_game, bottle_name and
 * heroic_prefixes and checks what they find in it. The parsers take a file's content as a string,
 * so nothing here touches the disk. Content that is damaged, of the wrong shape or larger than
 * kLargestFile has to come back as nothing or as an empty list, since callers get no other sign of
 * failure.
 */
#include "platform/launcher_settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::launcher_settings {
namespace {

TEST(LauncherSettingsTest, LutrisGamesPrefix) {
  struct Case {
    const char* name;
    std::string yaml;
    std::optional<std::string> prefix;
    std::string game;
  };
  const Case kCases[] = {
      {"as Lutris writes a Wine game",
       "game:\n  exe: /home/u/Games/lumetra/drive_c/velcon/lumetra.exe\n"
       "  prefix: /home/u/Games/lumetra\nsystem: {}\nwine:\n  version: lutris-7.2\n",
       "/home/u/Games/lumetra", ""},
      {"with the game's name beside it",
       "name: Lumetra\ngame_slug: lumetra\ngame:\n  prefix: \"/home/u/Games/My Lumetra\"\n",
       "/home/u/Games/My Lumetra", "Lumetra"},
      {"no prefix (a native game)", "game:\n  exe: /usr/games/x\nsystem: {}\n", std::nullopt, ""},
      {"a prefix that is a list", "game:\n  prefix: [a, b]\n", std::nullopt, ""},
      {"game that is no map", "game: 3\n", std::nullopt, ""},
      {"not YAML", "game: [unclosed\n  prefix: x", std::nullopt, ""},
      {"a bare scalar", "just text", std::nullopt, ""},
      {"empty", "", std::nullopt, ""},
      {"a name that is no text", "name: [1]\ngame:\n  prefix: /p\n", "/p", ""},
  };
  for (const auto& c : kCases) {
    const auto game = lutris_game(c.yaml);
    // The prefix decides whether there is a game; a name that is missing or no text only leaves
    // the name empty. This check must stay ahead of the ones below: once both sides agree, a game
    // that is there means c.prefix holds a value and may be dereferenced.
    ASSERT_EQ(game.has_value(), c.prefix.has_value()) << c.name;
    if (!game) continue;
    EXPECT_EQ(game->prefix, *c.prefix) << c.name;
    EXPECT_EQ(game->name, c.game) << c.name;
  }
}

TEST(LauncherSettingsTest, BottleName) {
  EXPECT_EQ(bottle_name("Arch: win64\nName: Games\nPath: Games\nRunner: soda-7.0-9\n"), "Games");
  EXPECT_EQ(bottle_name("Arch: win64\n"), std::nullopt);
  EXPECT_EQ(bottle_name("- a list\n"), std::nullopt);
  EXPECT_EQ(bottle_name("Name: [unclosed"), std::nullopt);
}

TEST(LauncherSettingsTest, HeroicGamesPrefixes) {
  struct Case {
    const char* name;
    std::string json;
    std::vector<std::string> prefixes;
  };
  // Beside the game's object sit plain values such as "version": "v0", which must be passed over
  // without losing the prefix next to them.
  const Case kCases[] = {
      {"as Heroic writes a game's settings",
       R"({"Lumetra123": {"winePrefix": "/home/u/Games/Heroic/Prefixes/default/Lumetra",
           "wineVersion": {"bin": "/usr/bin/wine", "name": "Wine Default", "type": "wine"}},
           "version": "v0", "explicit": true})",
       {"/home/u/Games/Heroic/Prefixes/default/Lumetra"}},
      {"a prefix at the top", R"({"winePrefix": "/p", "other": 1})", {"/p"}},
      {"a prefix that is no text", R"({"g": {"winePrefix": 7}})", {}},
      {"an empty prefix", R"({"g": {"winePrefix": ""}})", {}},
      {"not JSON", R"({"g": {"winePrefix": "/p")", {}},
      {"an array", R"([{"winePrefix": "/p"}])", {}},
      {"empty", "", {}},
  };
  for (const auto& c : kCases) EXPECT_EQ(heroic_prefixes(c.json), c.prefixes) << c.name;
}

TEST(LauncherSettingsTest, HostileFilesAreRefusedWithoutThrowing) {
  EXPECT_EQ(lutris_game(std::string(kLargestFile + 1, ' ')), std::nullopt);
  EXPECT_TRUE(heroic_prefixes(std::string(kLargestFile + 1, ' ')).empty());
  std::string deep_yaml;
  // A parser that recurses once per bracket could run out of stack at this depth, and no catch
  // could turn that into a result.
  for (int i = 0; i < 100000; ++i) deep_yaml += '[';
  EXPECT_EQ(lutris_game(deep_yaml), std::nullopt);
  std::string deep_json;
  for (int i = 0; i < 100000; ++i) deep_json += '[';
  EXPECT_TRUE(heroic_prefixes(deep_json).empty());
  // The alias points to the map that holds it, so following it without a bound would never end.
  EXPECT_EQ(lutris_game("game: &a\n  prefix: *a\n"), std::nullopt);
}

}  // namespace
}  // namespace platform::launcher_settings
