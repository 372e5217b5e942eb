#pragma once

#include <cctype>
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

}  // namespace platform::path_text_parts
