#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The file layer: what the program does with files and folders by their
// paths; a file open for reading and a folder held open have headers of their
// own, included here.
#include "platform/folder.hpp"
#include "platform/read_file.hpp"

namespace platform {

// Every operation takes the program's path text (see path_text.hpp).

bool exists(std::string_view path);
bool is_folder(std::string_view path);
std::optional<std::uint64_t> file_size(std::string_view path);

// The names of the entries directly inside a folder, in the order the system
// lists them, without "." and "..". Nothing when the folder cannot be listed.
std::optional<std::vector<std::string>> list_folder(std::string_view folder);

// Creates one folder; fails if its parent is missing or it exists already.
bool create_folder(std::string_view path);

// The folders that create_folders made, so that a run that fails before it
// has stored anything in them can take them away again.
class MadeFolders {
 public:
  // Removes each of them that is empty, the deepest first; a folder that
  // holds anything stays.
  void remove_empty();
  bool empty() const { return paths_.empty(); }
  // One more, as the system names it (UTF-8 on Windows), below the others.
  void add(std::string system_path) { paths_.push_back(std::move(system_path)); }

 private:
  std::vector<std::string> paths_;
};

enum class CreateResult { created, already_there, failed };
// Creates a folder with all its missing parents. A folder that exists already
// is already_there; a file in the way, a missing drive or refused access fail,
// and then the folders it made are removed again. made, where given, holds
// the folders it made.
CreateResult create_folders(std::string_view path, MadeFolders* made = nullptr);

// The whole content of a regular file, or nothing when it cannot be read or
// is larger than largest bytes (a text file of settings is never near that).
inline constexpr std::uint64_t kLargestTextFile = std::uint64_t{64} << 20;
std::optional<std::string> read_file(std::string_view path,
                                     std::uint64_t largest = kLargestTextFile);

// The room left for new files on the file system of a folder: what the
// program may still write there, the file system's whole size, and the unit
// it gives files room in (each file takes a whole number of them).
struct Room {
  std::uint64_t available = 0;
  std::uint64_t total = 0;
  std::uint64_t block = 4096;
};
// Nothing when the folder cannot be asked.
std::optional<Room> room_in(std::string_view folder);
// The room where a folder is or will be made: on the file system of the
// nearest folder of the path that exists.
std::optional<Room> room_for(std::string_view path);

// Replaces the content of an existing file in one atomic step, keeping its
// permissions (and, for root, its owner and group): the old content stays
// whole if anything fails. A read-only file is not replaced.
bool rewrite_file(std::string_view path, std::string_view content);

}  // namespace platform
