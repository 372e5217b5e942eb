#pragma once

#include <cctype>
#include <filesystem>
#include <string_view>

// What the path text's files for each system share.
namespace platform::path_text_parts {

inline bool is_separator(char c) { return c == '/' || c == '\\'; }

inline bool has_drive_letter(std::string_view text) {
  return text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
}

// Whether the game can reach a folder whose text has no drive letter: on
// Windows the system judges such a path (a share's \\server\share, say); on
// Linux it is a local path that no drive of the prefix reaches.
bool reaches_without_drive();

// Where drive letters are the prefix's mapping (not on Windows): the folder
// that the text's drive letter stands for; empty for text without one.
std::filesystem::path native_drive_root(std::string_view text);

}  // namespace platform::path_text_parts
