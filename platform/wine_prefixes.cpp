/*
 * Turns a prefix into text for a person: its label and its shortened folder.
 */
#include "platform/wine_prefixes.hpp"

#include <cstdlib>

namespace platform {

std::string prefix_label(const WinePrefix& prefix) {
  if (prefix.name.empty()) return prefix.launcher;
  return prefix.launcher + ": " + prefix.name;
}

std::string shown_folder(const WinePrefix& prefix) {
  std::string folder = prefix.folder.string();
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return folder;
  std::string start = home;
  // The closing slash keeps a home of /home/a from matching /home/ab/.wine.
  if (!start.ends_with('/')) start += '/';
  if (folder.starts_with(start)) folder.replace(0, start.size(), "~/");
  return folder;
}

}  // namespace platform
