/*
 * Moves bytes between Linux descriptors and readies folders and their listed names for the copy.
 * The calls that work on descriptors report failure in their return value and leave the reason in
 * errno, and faults::fails can inject such a failure at a read, write or close. copy_contents
 * falls back on write_all once the kernel will not copy, and close_written comes last for a
 * written file.
 */
#include "platform/internal/fs_linux_parts.hpp"

#include <sys/sendfile.h>

#include <algorithm>

#include "platform/fault_injection.hpp"
#include "platform/internal/open_entry_posix.hpp"
#include "platform/path_text.hpp"

namespace platform::linux_parts {

using faults::Step;

std::string key_of(std::uint64_t device, std::uint64_t inode) {
  return std::to_string(device) + ":" + std::to_string(inode);
}

// is_entry_name caps the length at NAME_MAX, so a name of 255 bytes still leaves index 255 for the
// terminator.
bool entry_name(std::string_view name, char (&terminated)[NAME_MAX + 1]) {
  if (!is_entry_name(name)) return false;
  name.copy(terminated, name.size());
  terminated[name.size()] = '\0';
  return true;
}

int injected_error() {
  switch (faults::cause()) {
    case faults::Cause::no_room:
      return ENOSPC;
    case faults::Cause::refused:
      return EACCES;
    case faults::Cause::broken:
      break;
  }
  return EIO;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    if (faults::fails(Step::write)) {
      errno = injected_error();
      return false;
    }
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: if 4 of 10 bytes went, the other 6 go round again.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool close_written(int fd) {
  const bool injected = faults::fails(Step::close);
  // The descriptor is closed even when a failure is injected, and errno is set afterwards so that
  // the close cannot overwrite it.
  const bool closed = ::close(fd) == 0;
  if (injected) errno = injected_error();
  return closed && !injected;
}

int open_folder(std::string_view path, struct stat& st) {
  const int fd = ::open(native_path(path).c_str(), kReadFlags | O_DIRECTORY);
  if (fd >= 0 && ::fstat(fd, &st) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

Contents copy_contents(int from, int to, std::uint64_t size) {
  std::uint64_t done = 0;
  bool use_copy_range = true;
  bool use_sendfile = true;
  while (done < size) {
    if (faults::fails(Step::read)) {
      errno = EIO;
      return Contents::read_failed;
    }
    if (faults::fails(Step::write)) {
      errno = injected_error();
      return Contents::write_failed;
    }
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - done, 1u << 30));
    ssize_t n = -1;
    if (use_copy_range) {
      // Null offsets use and advance the descriptors' own positions, so the next method carries on
      // where this one stopped. `from` must start at 0, since the pread below takes done as its
      // position.
      n = ::copy_file_range(from, nullptr, to, nullptr, chunk, 0);
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        use_copy_range = false;
        continue;
      }
    } else if (use_sendfile) {
      n = ::sendfile(to, from, nullptr, chunk);
      if (n < 0 && (errno == ENOSYS || errno == EINVAL)) {
        use_sendfile = false;
        continue;
      }
    } else {
      char buffer[1 << 16];
      n = ::read(from, buffer, std::min(sizeof buffer, chunk));
      if (n < 0 && errno != EINTR) return Contents::read_failed;
      if (n > 0 && !write_all(to, std::string_view(buffer, static_cast<std::size_t>(n))))
        return Contents::write_failed;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      // The kernel's copy fails alike for either side: a read of the source
      // where it stopped tells which.
      const int error = errno;
      // pread moves no position, and restoring errno gives the caller the copy's error.
      char byte = 0;
      if (::pread(from, &byte, 1, static_cast<off_t>(done)) < 0) return Contents::read_failed;
      errno = error;
      return Contents::write_failed;
    }
    if (n == 0) break;  // the source shrank while it was copied
    done += static_cast<std::uint64_t>(n);
  }
  return Contents::copied;
}

}  // namespace platform::linux_parts
