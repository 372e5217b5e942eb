#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Steam keeps its lists (the library folders in steamapps/libraryfolders.vdf,
// each game's name in steamapps/appmanifest_<id>.acf) in Valve's KeyValues
// text: a key and either a value or a block of pairs in braces, each token
// quoted ("path" "/mnt/games") or bare, "//" starting a comment, and "\\",
// "\"", "\n" and "\t" escaped within quotes. The format is described by Valve
// as "KeyValues" (developer.valvesoftware.com/wiki/KeyValues). The files are
// outside bytes: the reader never reads past the text, keeps its depth and its
// number of pairs bounded, and answers a damaged text with nothing.
namespace platform::steam {

struct KeyValue {
  std::string key;
  std::string value;            // when the pair holds a value
  std::vector<KeyValue> block;  // when it holds a block
  bool is_block = false;
};

inline constexpr std::size_t kLargestText = std::size_t{4} << 20;
inline constexpr std::size_t kDeepestBlock = 32;
inline constexpr std::size_t kMostPairs = std::size_t{1} << 16;

// The pairs of the text, or nothing where it is damaged (an unclosed quote or
// block, a key without a value, a closing brace too many) or beyond the
// bounds above.
std::optional<std::vector<KeyValue>> read_key_values(std::string_view text);

// The library folders that libraryfolders.vdf lists, in its order: each
// numbered entry's "path" (or, as older Steam wrote it, the numbered value
// itself). Nothing for a damaged file.
std::vector<std::string> library_folders(std::string_view libraryfolders_vdf);

// The game's name in an app manifest ("AppState" { "name" "..." }).
std::optional<std::string> app_name(std::string_view app_manifest);

}  // namespace platform::steam
