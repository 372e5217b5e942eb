#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

// The game definition file lists the game's extra picture folders on one line:
//   imagedirlist=['C:/ExtraImages/Cats','C:/ExtraImages/Dogs',]
// Every other line is carried through unchanged.

// How a folder path is written inside the list: in single quotes (double
// quotes when it holds a single quote and no double quote), with backslashes
// and the enclosing quote escaped, and control characters as \t, \n, \r or \xNN.
std::string quoted_path(std::string_view path);

// The folder paths the list line names, in its order, each as quoted_path
// wrote it read back; an item that is no quoted path is passed over. Nothing
// without a list line.
std::vector<std::string> listed_folders(std::string_view file_text);

enum class ListOutcome { added, listed, missing };

struct ListUpdate {
  ListOutcome outcome = ListOutcome::missing;
  // The whole new file text when the outcome is added, with CR LF endings.
  std::string text;
};

// Adds folder to the list line of the file text, unless it is listed already.
// Lines end at LF or CR LF; when a line is added, every line is written back
// with CR LF except a last line that had no ending.
ListUpdate add_folder_to_list(std::string_view file_text, std::string_view folder);

}  // namespace game
