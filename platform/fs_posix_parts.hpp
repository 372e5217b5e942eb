#pragma once

// What the file layer's Linux files share: the copy's own file and the rest.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::posix_parts {

// A folder's key in the record of what the layer did.
std::string key_of(std::uint64_t device, std::uint64_t inode);

// A name from a folder's own listing, as a C string without heap memory.
bool entry_name(std::string_view name, char (&terminated)[NAME_MAX + 1]);

// The error the system gives for the cause of an injected failure.
int injected_error();

bool write_all(int fd, std::string_view data);

// Closes a file the program wrote; a failed close can mean lost data, so it
// counts as a failed write.
bool close_written(int fd);

enum class Contents { copied, write_failed, read_failed };

// Copies with the kernel doing the work: copy_file_range where the file system
// supports it, sendfile where not, and plain reads and writes as the last
// resort. A failure tells whether the source could no longer be read, with
// errno as the system gave it.
Contents copy_contents(int from, int to, std::uint64_t size);

// Opens a folder and learns its identity; -1 when it is none.
int open_folder(std::string_view path, struct stat& st);

// Calls each(name, type) for every entry of the open folder, type being the
// dirent's d_type (DT_UNKNOWN where the file system does not say); false when
// the listing fails part way.
template <typename Each>
bool for_each_entry(int folder_fd, Each&& each) {
  // fdopendir takes over the descriptor it is given, so it gets its own copy
  // and the folder stays open.
  const int listing_fd = ::dup(folder_fd);
  if (listing_fd < 0) return false;
  DIR* dir = ::fdopendir(listing_fd);
  if (dir == nullptr) {
    ::close(listing_fd);
    return false;
  }
  ::rewinddir(dir);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    each(name, entry->d_type);
  }
  const bool failed = errno != 0;
  ::closedir(dir);
  return !failed;
}

}  // namespace platform::posix_parts
