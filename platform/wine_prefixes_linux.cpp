// Where Linux players' launchers keep their Wine prefixes, each as the
// launcher documents it: folders laid out by the launcher, and the settings
// files in which it names a game's prefix.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>

#include "platform/fs.hpp"
#include "platform/internal/wine_prefix_posix.hpp"
#include "platform/launcher_settings.hpp"
#include "platform/steam_key_values.hpp"
#include "platform/wine_prefixes.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A launcher's folder of prefixes holds a few dozen at most; a folder of
// thousands is looked at no further than this.
constexpr std::size_t kMostEntries = 4096;

// The folders (or, with files, the regular files) directly in a folder, by
// name; nothing when it cannot be listed.
std::vector<fs::path> entries_of(const fs::path& folder, bool files = false) {
  std::vector<fs::path> entries;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    if (entries.size() == kMostEntries) break;
    std::error_code kind_error;
    const bool wanted = files ? it->is_regular_file(kind_error) : it->is_directory(kind_error);
    if (wanted && !kind_error) entries.push_back(it->path());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::optional<std::string> text_of(const fs::path& file) {
  return read_file(file.string(), launcher_settings::kLargestFile);
}

// A folder a settings file names: "~" is the home folder, as the launchers
// write it; a relative one is passed over, since it is relative to nothing
// the program knows.
std::optional<fs::path> named_folder(const fs::path& home, std::string text) {
  if (text == "~") return home;
  if (text.starts_with("~/")) return home / text.substr(2);
  if (!text.starts_with('/')) return std::nullopt;
  return fs::path(std::move(text));
}

// "lumetra-1700000000" (Lutris's slug and the time it was installed) gives
// "lumetra".
std::string without_install_time(std::string stem) {
  const auto dash = stem.rfind('-');
  if (dash == std::string::npos || dash + 1 == stem.size()) return stem;
  if (!std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(dash) + 1, stem.end(),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return stem;
  return stem.substr(0, dash);
}

class Places {
 public:
  explicit Places(fs::path home) : home_(std::move(home)) {}

  std::vector<WinePrefix> all() {
    add("Wine", "", home_ / ".wine");
    lutris();
    bottles();
    steam();
    heroic();
    for (const fs::path& folder : entries_of(home_ / ".PlayOnLinux/wineprefix"))
      add("PlayOnLinux", folder.filename().string(), folder);
    for (const fs::path& folder : entries_of(home_ / ".cxoffice"))
      add("CrossOver", folder.filename().string(), folder);
    return std::move(found_);
  }

 private:
  void add(std::string launcher, std::string name, fs::path folder) {
    found_.push_back(WinePrefix{std::move(launcher), std::move(name), std::move(folder)});
  }

  void lutris() {
    for (const char* settings : {".config/lutris/games", ".local/share/lutris/games",
                                 ".var/app/net.lutris.Lutris/config/lutris/games",
                                 ".var/app/net.lutris.Lutris/data/lutris/games"}) {
      for (const fs::path& file : entries_of(home_ / settings, true)) {
        if (file.extension() != ".yml" && file.extension() != ".yaml") continue;
        const auto text = text_of(file);
        if (!text) continue;
        const auto game = launcher_settings::lutris_game(*text);
        if (!game) continue;
        const auto folder = named_folder(home_, game->prefix);
        if (!folder) continue;
        add("Lutris", game->name.empty() ? without_install_time(file.stem().string()) : game->name,
            *folder);
      }
    }
    // Lutris installs a game into ~/Games/<slug> unless told otherwise.
    for (const fs::path& folder : entries_of(home_ / "Games"))
      add("Lutris", folder.filename().string(), folder);
  }

  void bottles() {
    for (const char* bottles :
         {".local/share/bottles/bottles", ".var/app/com.usebottles.bottles/data/bottles/bottles"}) {
      for (const fs::path& folder : entries_of(home_ / bottles)) {
        std::optional<std::string> name;
        if (const auto text = text_of(folder / "bottle.yml"))
          name = launcher_settings::bottle_name(*text);
        add("Bottles", name.value_or(folder.filename().string()), folder);
      }
    }
  }

  void steam() {
    std::vector<fs::path> libraries;
    for (const char* root :
         {".steam/steam", ".steam/root", ".steam/debian-installation", ".local/share/Steam",
          ".var/app/com.valvesoftware.Steam/.local/share/Steam",
          ".var/app/com.valvesoftware.Steam/data/Steam"}) {
      const fs::path steam = home_ / root;
      libraries.push_back(steam);
      for (const char* list : {"steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"}) {
        const auto text = text_of(steam / list);
        if (!text) continue;
        for (std::string& library : steam::library_folders(*text)) {
          if (const auto folder = named_folder(home_, std::move(library)))
            libraries.push_back(*folder);
        }
      }
    }
    for (const fs::path& library : libraries) {
      for (const fs::path& game : entries_of(library / "steamapps/compatdata")) {
        const std::string id = game.filename().string();
        std::optional<std::string> name;
        if (const auto text = text_of(library / "steamapps" / ("appmanifest_" + id + ".acf")))
          name = steam::app_name(*text);
        add("Steam", name.value_or(id), game / "pfx");
      }
    }
  }

  void heroic() {
    for (const char* settings :
         {".config/heroic/GamesConfig",
          ".var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig"}) {
      for (const fs::path& file : entries_of(home_ / settings, true)) {
        if (file.extension() != ".json") continue;
        const auto text = text_of(file);
        if (!text) continue;
        for (std::string& prefix : launcher_settings::heroic_prefixes(*text)) {
          const auto folder = named_folder(home_, std::move(prefix));
          if (folder) add("Heroic", folder->filename().string(), *folder);
        }
      }
    }
    // Heroic's own default places: one prefix a game, named after it.
    for (const char* prefixes : {"Games/Heroic/Prefixes", "Games/Heroic/Prefixes/default"}) {
      for (const fs::path& folder : entries_of(home_ / prefixes)) {
        if (folder.filename() != "default") add("Heroic", folder.filename().string(), folder);
      }
    }
  }

  fs::path home_;
  std::vector<WinePrefix> found_;
};

bool holds(const fs::path& prefix, std::string_view file) {
  struct stat st {};
  const fs::path native = wine_prefix_parts::native_path_in(prefix, file);
  return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

fs::path home_folder() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? fs::path(home) : fs::path();
}

}  // namespace

std::vector<WinePrefix> launcher_prefixes(const fs::path& home) { return Places(home).all(); }

std::vector<WinePrefix> prefixes_holding(std::string_view file) {
  if (wine_prefix_parts::settled_prefix()) return {};
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0')
    return {};
  const fs::path home = home_folder();
  if (home.empty()) return {};
  std::vector<WinePrefix> holding;
  std::set<fs::path> seen;
  for (WinePrefix& prefix : launcher_prefixes(home)) {
    // Heroic names a Proton game's prefix by the folder that holds its pfx.
    if (!holds(prefix.folder, file)) {
      if (!holds(prefix.folder / "pfx", file)) continue;
      prefix.folder /= "pfx";
    }
    std::error_code error;
    fs::path same = fs::canonical(prefix.folder, error);
    if (error) same = prefix.folder;
    if (!seen.insert(same).second) continue;
    holding.push_back(std::move(prefix));
  }
  return holding;
}

void settle_wine_prefix(const fs::path& folder) {
  std::error_code error;
  fs::path absolute = fs::absolute(folder, error);
  wine_prefix_parts::settled_prefix() = error ? folder : absolute.lexically_normal();
}

}  // namespace platform
