#include "platform/path_text.hpp"

#include <cctype>
#include <cstdlib>

namespace platform {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

#ifndef _WIN32
bool has_drive_letter(std::string_view text) {
  return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

std::filesystem::path wine_prefix() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
    return prefix;
  }
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "") / ".wine";
}

std::filesystem::path drive_root(char letter) {
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (lower == 'c') return wine_prefix() / "drive_c";
  return wine_prefix() / "dosdevices" / std::string{lower, ':'};
}
#endif

}  // namespace

#ifdef _WIN32

std::filesystem::path native_path(std::string_view text) {
  return std::filesystem::u8path(text.begin(), text.end());
}

std::string path_text_from_native(const std::filesystem::path& native) {
  const auto text = native.u8string();
  return std::string(text.begin(), text.end());
}

#else

std::filesystem::path native_path(std::string_view text) {
  if (!has_drive_letter(text)) return std::filesystem::path(text);
  std::string native = drive_root(text[0]).string();
  // Every run of separators becomes one "/", so "C:\" and "c:/x//y" map cleanly.
  bool pending_separator = true;
  for (char c : text.substr(2)) {
    if (is_separator(c)) {
      pending_separator = true;
      continue;
    }
    if (pending_separator) native.push_back('/');
    pending_separator = false;
    native.push_back(c);
  }
  if (pending_separator && text.size() > 2) native.push_back('/');
  return native;
}

std::string path_text_from_native(const std::filesystem::path& native) {
  const std::string text = native.lexically_normal().string();
  const std::string root = drive_root('c').lexically_normal().string();
  std::string_view rest(text);
  std::string_view root_view(root);
  while (root_view.size() > 1 && root_view.back() == '/') root_view.remove_suffix(1);
  if (!rest.starts_with(root_view)) return native.string();
  rest.remove_prefix(root_view.size());
  if (!rest.empty() && rest.front() != '/') return native.string();
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  return "C:/" + std::string(rest);
}

#endif

std::string join(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  if (!path.empty() && !is_separator(path.back())) path.push_back('/');
  path.append(name);
  return path;
}

}  // namespace platform
