#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Where the game's drive C: is. On Windows it is the system's own, and
// nothing here does anything. On Linux the game runs under Wine, in a prefix
// of its own that the player's launcher made: $WINEPREFIX when it is set;
// otherwise the prefixes that ~/.wine, Lutris, Bottles, Steam's Proton,
// Heroic, PlayOnLinux and CrossOver keep, of which those that hold the game.
namespace platform {

struct WinePrefix {
  std::string launcher;          // "Wine", "Lutris", "Bottles", "Steam", ...
  std::string name;              // the launcher's game or bottle; may be empty
  std::filesystem::path folder;  // the prefix, the folder that holds drive_c
};

// Every prefix of the places above that holds the file of that path text
// (letter case as Windows compares it), each once, in the order of the
// places. Nothing where C: is settled already: by --prefix, or by
// WINEPREFIX, which is looked in alone.
std::vector<WinePrefix> prefixes_holding(std::string_view file);

// Every prefix that the places under that home folder name, whether or not
// it exists or holds anything (what prefixes_holding looks through).
std::vector<WinePrefix> launcher_prefixes(const std::filesystem::path& home);

// Makes that prefix drive C: (and its other drives) for the rest of the run.
void settle_wine_prefix(const std::filesystem::path& folder);

// The launcher's name and the prefix's, as a question's button shows it.
std::string prefix_label(const WinePrefix& prefix);

// The prefix's folder as a person reads it: "~/" for the home folder.
std::string shown_folder(const WinePrefix& prefix);

}  // namespace platform
