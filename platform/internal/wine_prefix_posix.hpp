#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// What the drive mapping and the search for the game's prefix share on Linux.
namespace platform::wine_prefix_parts {

// The prefix settled for the run (by --prefix, or the one the game was found
// in), which outweighs WINEPREFIX; nothing until one is settled.
std::optional<std::filesystem::path>& settled_prefix();

// native_path as it would map the text in that prefix.
std::filesystem::path native_path_in(const std::filesystem::path& prefix, std::string_view text);

}  // namespace platform::wine_prefix_parts
