#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the program reads from the launchers' own settings files on Linux, to
// learn where they keep a game's Wine prefix. The files are outside bytes:
// each reader takes the whole text, answers a damaged or unexpected one with
// nothing, and never throws.
namespace platform::launcher_settings {

// The largest settings file read; a launcher's settings are never near it.
inline constexpr std::size_t kLargestFile = std::size_t{1} << 20;

// A Lutris game's settings (~/.config/lutris/games/<slug>-<time>.yml, YAML):
// the prefix under "game:", and the game's name where the file gives one.
struct LutrisGame {
  std::string prefix;
  std::string name;
};
std::optional<LutrisGame> lutris_game(std::string_view yaml);

// A Bottles bottle's name, from its bottle.yml ("Name:").
std::optional<std::string> bottle_name(std::string_view yaml);

// The prefixes a Heroic game's settings (GamesConfig/<app>.json) name: the
// "winePrefix" of each game in it.
std::vector<std::string> heroic_prefixes(std::string_view json);

}  // namespace platform::launcher_settings
