// Path text as both systems read it.
#include "platform/path_text.hpp"

#include "platform/internal/path_text_parts.hpp"

namespace platform {
namespace {

constexpr auto npos = std::string_view::npos;
using path_text_parts::has_drive_letter;
using path_text_parts::is_separator;

// Whether Windows can hold the name as a file or folder name: none of the
// characters it keeps for itself, no dot or blank at the end, and no device
// name (with or without an extension).
bool windows_allows_name(std::string_view name) {
  if (name == "." || name == "..") return true;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::string_view("<>:\"|?*").find(c) != npos) {
      return false;
    }
  }
  if (name.ends_with('.') || name.ends_with(' ')) return false;
  std::string_view base = name.substr(0, name.find('.'));
  while (base.ends_with(' ')) base.remove_suffix(1);
  std::string upper;
  for (const char c : base) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return false;
  const bool numbered = upper.size() == 4 && upper[3] >= '1' && upper[3] <= '9';
  return !(numbered && (upper.starts_with("COM") || upper.starts_with("LPT")));
}

}  // namespace

bool game_can_reach(std::string_view text) {
  if (!has_drive_letter(text)) return path_text_parts::reaches_without_drive();
  std::size_t start = 2;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (end > start && !windows_allows_name(text.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

std::string join(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  if (!path.empty() && !is_separator(path.back())) path.push_back('/');
  path.append(name);
  return path;
}

}  // namespace platform
