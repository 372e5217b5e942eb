#pragma once

// What the file layer's Linux files share: the copy's own file and the rest.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace platform::linux_parts {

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
// the listing fails part way. Where the first batch of entries fills the
// buffer, more follow, and many() is called once, before the first, so that
// the caller can make room for them.
//
// The entries are read with getdents64 into the program's own buffer, from
// the folder's own descriptor put back to its start: a listing through a
// directory stream would cost a duplicate of the descriptor, two fcntl calls,
// a status query and a close more for every folder, and the survey lists
// hundreds of them.
template <typename Each, typename Many>
bool for_each_entry(int folder_fd, Each&& each, Many&& many) {
  if (::lseek(folder_fd, 0, SEEK_SET) != 0) return false;
  alignas(dirent64) char buffer[16 * 1024];
  bool first_batch = true;
  for (;;) {
    const ssize_t got = ::getdents64(folder_fd, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    const auto length = static_cast<std::size_t>(got);
    if (first_batch && length > sizeof buffer / 2) many();
    first_batch = false;
    for (std::size_t at = 0; at < length;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      constexpr std::size_t kNameAt = offsetof(dirent64, d_name);
      if (length - at < kNameAt || entry->d_reclen < kNameAt || entry->d_reclen > length - at) {
        return false;
      }
      const std::size_t room = entry->d_reclen - kNameAt;
      const std::string_view name(entry->d_name, ::strnlen(entry->d_name, room));
      if (name.size() == room) return false;  // no end to the name within its record
      at += entry->d_reclen;
      if (name == "." || name == "..") continue;
      each(name, entry->d_type);
    }
  }
}

template <typename Each>
bool for_each_entry(int folder_fd, Each&& each) {
  return for_each_entry(folder_fd, std::forward<Each>(each), [] {});
}

}  // namespace platform::linux_parts
