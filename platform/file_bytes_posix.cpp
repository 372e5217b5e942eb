#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_bytes.hpp"
#include "platform/path_text.hpp"

namespace platform {

std::optional<FileBytes> FileBytes::open(std::string_view path) {
  // Only a regular file has an end to read to: a FIFO would wait for a
  // writer and a device such as /dev/zero never ends. Opening without
  // blocking lets the type be checked before anything is read.
  const int fd = ::open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > SIZE_MAX) {
    ::close(fd);
    return std::nullopt;
  }
  FileBytes file;
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size > 0) {
    // Populating the mapping at once costs fewer page faults than touching it.
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
      ::close(fd);
      file.mapped_ = static_cast<const std::uint8_t*>(map);
      file.mapped_size_ = size;
      return file;
    }
  }
  // A file that cannot be mapped is read, but never past the size it had
  // when it was opened, and only up to a size that memory can take.
  if (size > kLargestRead) {
    ::close(fd);
    return std::nullopt;
  }
  file.buffer_.resize(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        ::pread(fd, file.buffer_.data() + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  file.buffer_.resize(done);
  ::close(fd);
  return file;
}

void FileBytes::release() {
  if (mapped_ != nullptr) ::munmap(const_cast<std::uint8_t*>(mapped_), mapped_size_);
  mapped_ = nullptr;
  mapped_size_ = 0;
}

std::string why_not_opened(std::string_view path) {
  const auto native = native_path(path);
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "there is no such file";
    if (errno == ELOOP) return "its links go round in a loop";
    if (errno == EACCES) return "permission denied";
    return std::strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file (a pipe, a device or a socket)";
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == EACCES ? "permission denied" : std::strerror(errno);
  ::close(fd);
  return "it could not be read";
}

}  // namespace platform
