#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/fs.hpp"
#include "platform/path_text.hpp"

namespace platform {
namespace {

std::optional<struct stat> stat_of(std::string_view path) {
  struct stat st {};
  if (::stat(native_path(path).c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Copies with the kernel doing the work: copy_file_range where the file system
// supports it, sendfile where not, and plain reads and writes as the last
// resort.
bool copy_contents(int from, int to, std::uint64_t size) {
  std::uint64_t done = 0;
  bool use_copy_range = true;
  bool use_sendfile = true;
  while (done < size) {
    const std::size_t chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - done, 1u << 30));
    ssize_t n = -1;
    if (use_copy_range) {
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
      n = ::read(from, buffer, sizeof buffer);
      if (n > 0 && !write_all(to, std::string_view(buffer, static_cast<std::size_t>(n))))
        return false;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;  // the source shrank while it was copied
    done += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

bool exists(std::string_view path) { return stat_of(path).has_value(); }

bool is_folder(std::string_view path) {
  const auto st = stat_of(path);
  return st && S_ISDIR(st->st_mode);
}

std::optional<std::uint64_t> file_size(std::string_view path) {
  const auto st = stat_of(path);
  if (!st || !S_ISREG(st->st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st->st_size);
}

bool create_folder(std::string_view path) { return ::mkdir(native_path(path).c_str(), 0777) == 0; }

CreateResult create_folders(std::string_view path) {
  std::error_code error;
  const auto native = native_path(path);
  if (std::filesystem::create_directories(native, error)) return CreateResult::created;
  if (std::filesystem::is_directory(native, error)) return CreateResult::already_there;
  return CreateResult::failed;
}

bool copy_into_folder(std::string_view file, std::string_view folder) {
  const auto source = native_path(file);
  const auto target = native_path(folder) / source.filename();
  const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  struct stat st {};
  if (::fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(from);
    return false;
  }
  // Copying a picture onto itself (the destination is its own folder) would
  // truncate it first; it is in place already.
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && existing.st_dev == st.st_dev &&
      existing.st_ino == st.st_ino) {
    ::close(from);
    return true;
  }
  const int to = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (to < 0) {
    ::close(from);
    return false;
  }
  bool ok = copy_contents(from, to, static_cast<std::uint64_t>(st.st_size));
  ok = (::close(to) == 0) && ok;
  ::close(from);
  return ok;
}

bool rewrite_file(std::string_view path, std::string_view content) {
  std::error_code error;
  std::filesystem::path target = native_path(path);
  // A link stays a link: the file it points to is the one replaced.
  if (const auto real = std::filesystem::canonical(target, error); !error) target = real;
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) return false;
  if (!S_ISREG(old.st_mode)) return false;

  // The new content goes into a file of its own beside the old one and takes
  // its place in one rename, so that a failure at any point leaves the old file
  // whole and a reader never sees half of the new one.
  std::string temp = target.parent_path().string();
  temp += "/.";
  temp += target.filename().string();
  temp += ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = write_all(fd, content);
  ok = ok && ::fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself is made durable by flushing the folder.
  if (const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::optional<ReadFile> ReadFile::open(std::string_view path) {
  const int fd = ::open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return ReadFile(fd);
}

ReadFile::ReadFile(ReadFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ReadFile::~ReadFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t ReadFile::read_at(std::uint64_t offset, std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n =
        ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or a folder or a broken file: what was read stands
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::optional<std::uint64_t> ReadFile::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

std::optional<Folder> Folder::open(std::string_view path) {
  const int fd = ::open(native_path(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return Folder(fd);
}

Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::vector<std::string>> Folder::entries() const {
  // fdopendir takes over the descriptor it is given, so it gets its own copy
  // and the folder stays open for open_file.
  const int listing_fd = ::dup(fd_);
  if (listing_fd < 0) return std::nullopt;
  DIR* dir = ::fdopendir(listing_fd);
  if (dir == nullptr) {
    ::close(listing_fd);
    return std::nullopt;
  }
  ::rewinddir(dir);
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  const bool failed = errno != 0;
  ::closedir(dir);
  if (failed) return std::nullopt;
  return names;
}

std::optional<ReadFile> Folder::open_file(std::string_view name) const {
  // The name comes from the folder's own listing; a name with a separator in it
  // is not an entry of this folder.
  char terminated[NAME_MAX + 1];
  if (name.empty() || name.size() > NAME_MAX || name.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  name.copy(terminated, name.size());
  terminated[name.size()] = '\0';
  const int fd = ::openat(fd_, terminated, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return ReadFile(fd);
}

}  // namespace platform
