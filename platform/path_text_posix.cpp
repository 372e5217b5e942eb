// Path text on Linux: the drives of the Wine prefix.
#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/internal/path_text_parts.hpp"
#include "platform/internal/wine_prefix_posix.hpp"
#include "platform/path_text.hpp"
#include "text/ascii.hpp"

namespace platform {
namespace {

using path_text_parts::has_drive_letter;
using path_text_parts::is_separator;

std::filesystem::path wine_prefix() {
  if (const auto& settled = wine_prefix_parts::settled_prefix()) return *settled;
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
    return prefix;
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "") / ".wine";
}

std::filesystem::path drive_root_in(const std::filesystem::path& prefix, char letter) {
  const char lower = text::ascii_lower(letter);
  if (lower == 'c') return prefix / "drive_c";
  return prefix / "dosdevices" / std::string{lower, ':'};
}

std::filesystem::path drive_root(char letter) { return drive_root_in(wine_prefix(), letter); }

// The one entry of the folder whose name matches without regard to case;
// nothing when none or several do, since then the name is not Wine's either.
std::optional<std::string> case_blind_entry(const std::string& folder, std::string_view name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  bool several = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (!text::equal_ignoring_ascii_case(entry->d_name, name)) continue;
    if (found) several = true;
    found = entry->d_name;
  }
  ::closedir(dir);
  if (several) return std::nullopt;
  return found;
}

std::vector<std::string> components(const std::filesystem::path& path) {
  std::vector<std::string> parts;
  for (const auto& part : path) {
    if (!part.empty() && part != "/") parts.push_back(part.string());
  }
  return parts;
}
}  // namespace

namespace path_text_parts {
bool reaches_without_drive() { return false; }

std::filesystem::path native_drive_root(std::string_view text) {
  if (!has_drive_letter(text)) return {};
  return drive_root(text[0]);
}
}  // namespace path_text_parts

namespace wine_prefix_parts {
std::optional<std::filesystem::path>& settled_prefix() {
  static std::optional<std::filesystem::path> prefix;
  return prefix;
}
}  // namespace wine_prefix_parts

std::filesystem::path native_path(std::string_view text) {
  return wine_prefix_parts::native_path_in(wine_prefix(), text);
}

namespace wine_prefix_parts {
std::filesystem::path native_path_in(const std::filesystem::path& prefix, std::string_view text) {
  if (!has_drive_letter(text)) {
    // The run ends the folder it opens the chooser in with a backslash, as a
    // Windows folder's text; a local folder's name does not take it.
    while (text.size() > 1 && text.back() == '\\') text.remove_suffix(1);
    return std::filesystem::path(text);
  }
  std::string native = drive_root_in(prefix, text[0]).string();
  // Every run of separators becomes one "/", so "C:\" and "c:/x//y" map
  // cleanly. Each name is looked up as long as the folders before it exist.
  bool looking_up = true;
  std::size_t start = 2;
  while (start < text.size()) {
    while (start < text.size() && is_separator(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (end == start) break;
    const std::string_view name = text.substr(start, end - start);
    start = end;
    const std::size_t folder_end = native.size();
    native.push_back('/');
    native.append(name);
    if (!looking_up) continue;
    struct stat st {};
    if (::lstat(native.c_str(), &st) == 0) continue;
    const auto entry = case_blind_entry(native.substr(0, folder_end), name);
    if (entry) {
      native.resize(folder_end + 1);
      native.append(*entry);
    } else {
      looking_up = false;
    }
  }
  if (text.size() > 2 && is_separator(text.back())) native.push_back('/');
  return native;
}
}  // namespace wine_prefix_parts

std::string path_text_from_native(const std::filesystem::path& native) {
  std::error_code error;
  auto folder = std::filesystem::weakly_canonical(std::filesystem::absolute(native, error), error);
  if (error) folder = native.lexically_normal();
  const std::vector<std::string> parts = components(folder);
  std::optional<char> best;
  std::size_t best_length = 0;
  // From A to Z, so that of two drives with the same root the first wins.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    std::error_code missing;
    const auto root = std::filesystem::canonical(drive_root(letter), missing);
    if (missing) continue;
    const std::vector<std::string> root_parts = components(root);
    if (root_parts.size() > parts.size()) continue;
    if (!std::equal(root_parts.begin(), root_parts.end(), parts.begin())) continue;
    if (!best || root_parts.size() > best_length) {
      best = letter;
      best_length = root_parts.size();
    }
  }
  if (!best) return native.string();
  std::string text{static_cast<char>(std::toupper(static_cast<unsigned char>(*best))), ':', '/'};
  for (std::size_t i = best_length; i < parts.size(); ++i) {
    if (i > best_length) text.push_back('/');
    text += parts[i];
  }
  return text;
}

}  // namespace platform
