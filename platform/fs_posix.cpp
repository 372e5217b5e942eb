#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/fault_injection.hpp"
#include "platform/fs.hpp"
#include "platform/open_entry_posix.hpp"
#include "platform/path_text.hpp"
#include "platform/processes.hpp"

namespace platform {
namespace {

using faults::Step;
using Kind = faults::Operation::Kind;

// A folder's key in the record of what the layer did.
std::string key_of(std::uint64_t device, std::uint64_t inode) {
  return std::to_string(device) + ":" + std::to_string(inode);
}

std::optional<struct stat> stat_of(std::string_view path) {
  struct stat st {};
  if (::stat(native_path(path).c_str(), &st) != 0) return std::nullopt;
  return st;
}

// A name from a folder's own listing, as a C string without heap memory.
bool entry_name(std::string_view name, char (&terminated)[NAME_MAX + 1]) {
  if (!is_entry_name(name)) return false;
  name.copy(terminated, name.size());
  terminated[name.size()] = '\0';
  return true;
}

// The error the system gives for the cause of an injected failure.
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
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Closes a file the program wrote; a failed close can mean lost data, so it
// counts as a failed write.
bool close_written(int fd) {
  const bool injected = faults::fails(Step::close);
  const bool closed = ::close(fd) == 0;
  if (injected) errno = injected_error();
  return closed && !injected;
}

enum class Contents { copied, write_failed, read_failed };

// Copies with the kernel doing the work: copy_file_range where the file system
// supports it, sendfile where not, and plain reads and writes as the last
// resort. A failure tells whether the source could no longer be read, with
// errno as the system gave it.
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

// Whether the file's own permissions forbid the program to change it. Root may
// write anything, so for root a file without any write permission counts as
// read-only, as the read-only attribute does on Windows.
bool is_read_only(const std::filesystem::path& path, const struct stat& st) {
  if (::geteuid() == 0) return (st.st_mode & 0222) == 0;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

std::optional<FileSeen> seen_now(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  return seen_of(st);
}

// A temporary file of the program's own that a run which is gone left: one
// of a run still at work (another run into the same folder) stays.
bool is_left_temporary(std::string_view name) {
  return name.size() > CopyTarget::kTemporaryStart.size() + CopyTarget::kTemporaryEnd.size() &&
         name.starts_with(CopyTarget::kTemporaryStart) &&
         name.ends_with(CopyTarget::kTemporaryEnd) &&
         process_is_gone(process_in_name(name, CopyTarget::kTemporaryStart));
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

std::optional<Room> room_in(std::string_view folder) {
  struct statvfs st {};
  if (::statvfs(native_path(folder).c_str(), &st) != 0) return std::nullopt;
  Room room{std::uint64_t{st.f_bavail} * st.f_frsize, std::uint64_t{st.f_blocks} * st.f_frsize,
            std::max<std::uint64_t>(st.f_frsize, 1)};
  if (const auto limit = faults::room_limit()) room.available = std::min(room.available, *limit);
  return room;
}

bool create_folder(std::string_view path) {
  const auto native = native_path(path);
  if (::mkdir(native.c_str(), 0777) != 0) return false;
  if (faults::recording()) {
    faults::did({Kind::make_folder, 0, faults::folder_key(native.parent_path().string()),
                 native.filename().string()});
  }
  return true;
}

CreateResult create_folders(std::string_view path) {
  // A drive is not a folder to make: a letter with no drive behind it fails.
  if (const auto root = native_drive_root(path); !root.empty()) {
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return CreateResult::failed;
  }
  std::error_code error;
  auto native = native_path(path).lexically_normal();
  if (native.filename().empty()) native = native.parent_path();
  if (std::filesystem::is_directory(native, error)) return CreateResult::already_there;
  // Made from the first missing folder down. The copies' flush puts them on
  // the disk with the files in them.
  std::vector<std::filesystem::path> missing;
  for (auto folder = native; !folder.empty() && !std::filesystem::exists(folder, error);
       folder = folder.parent_path()) {
    missing.push_back(folder);
    if (folder == folder.parent_path()) break;
  }
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    if (::mkdir(folder->c_str(), 0777) != 0) {
      if (errno == EEXIST && std::filesystem::is_directory(*folder, error)) continue;
      return CreateResult::failed;
    }
    if (faults::recording()) {
      faults::did({Kind::make_folder, 0, faults::folder_key(folder->parent_path().string()),
                   folder->filename().string()});
    }
  }
  return std::filesystem::is_directory(native, error) ? CreateResult::created
                                                      : CreateResult::failed;
}

bool rewrite_file(std::string_view path, std::string_view content) {
  std::error_code error;
  std::filesystem::path target = native_path(path);
  // A link stays a link: the file it points to is the one replaced.
  if (const auto real = std::filesystem::canonical(target, error); !error) target = real;
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) return false;
  if (!S_ISREG(old.st_mode) || is_read_only(target, old)) return false;

  // The new content goes into a file of its own beside the old one and takes
  // its place in one rename, so that a failure at any point leaves the old file
  // whole and a reader never sees half of the new one.
  std::string temp = target.parent_path().string();
  temp += "/.";
  temp += target.filename().string();
  temp += ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  const std::string folder =
      faults::recording() ? faults::folder_key(target.parent_path().string()) : "";
  const std::uint64_t file = faults::recording() ? faults::made_file() : 0;
  const std::string temp_name = std::filesystem::path(temp).filename().string();
  faults::did({Kind::link, file, folder, temp_name});
  bool ok = write_all(fd, content);
  if (ok) faults::did({Kind::write, file});
  // Only root can give a file to someone else; anyone else's new file is
  // theirs, as any file they write is. The mode goes on after the owner, since
  // a change of owner clears set-id bits.
  if (ok && ::geteuid() == 0 && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    ok = ::fchown(fd, old.st_uid, old.st_gid) == 0;
  }
  ok = ok && ::fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && !faults::fails(Step::flush) && ::fsync(fd) == 0;
  if (ok) faults::did({Kind::flush_file, file});
  ok = close_written(fd) && ok;
  ok = ok && !faults::fails(Step::rename) && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    if (::unlink(temp.c_str()) == 0) faults::did({Kind::unlink, 0, folder, temp_name});
    return false;
  }
  faults::did({Kind::rename, 0, folder, temp_name, target.filename().string()});
  // The rename is done and the file is the new one; flushing the folder makes
  // the rename itself durable where the file system needs it.
  if (const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    if (::fsync(dir) == 0) faults::did({Kind::flush_folder, 0, folder});
    ::close(dir);
  }
  return true;
}

std::optional<ReadFile> ReadFile::regular(int fd) {
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  faults::opened_for_reading();
  return ReadFile(fd, seen_of(st));
}

bool ReadFile::unchanged() const { return seen_now(fd_) == seen_; }

std::optional<ReadFile> ReadFile::open(std::string_view path) {
  return regular(::open(native_path(path).c_str(), kReadFlags));
}

ReadFile::ReadFile(ReadFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), seen_(other.seen_) {}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    seen_ = other.seen_;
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
    if (n <= 0) break;  // the end, or a broken file: what was read stands
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::optional<std::size_t> ReadFile::read_at_once(std::uint64_t offset,
                                                  std::span<std::uint8_t> into) {
  // Kernels before 4.14 know no such read; they are asked once.
  static bool supported = true;
  if (!supported || into.empty()) return read_at(offset, into);
  iovec piece{into.data(), into.size()};
  ssize_t n = -1;
  do {
    n = ::preadv2(fd_, &piece, 1, static_cast<off_t>(offset), RWF_NOWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN) return std::nullopt;
  if (n < 0 && (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)) {
    supported = false;
    return read_at(offset, into);
  }
  if (n < 0) return 0;  // a broken file, as read_at answers it
  // Short of the end, the rest is not in memory yet.
  const std::uint64_t end = std::min<std::uint64_t>(seen_.size, offset + into.size());
  if (offset + static_cast<std::uint64_t>(n) < end) return std::nullopt;
  return static_cast<std::size_t>(n);
}

void ReadFile::announce(std::uint64_t offset, std::uint64_t length) {
  ::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
}

std::size_t files_open_ahead(std::size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  // A quarter of the limit: what the rest of the program holds is not known
  // here, and a failed open ahead would only cost the reading ahead.
  return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), 1, wanted);
}

namespace {

// Opens a folder and learns its identity; -1 when it is none.
int open_folder(std::string_view path, struct stat& st) {
  const int fd = ::open(native_path(path).c_str(), kReadFlags | O_DIRECTORY);
  if (fd >= 0 && ::fstat(fd, &st) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<Folder> Folder::open(std::string_view path) {
  struct stat st {};
  const int fd = open_folder(path, st);
  if (fd < 0) return std::nullopt;
  return Folder(fd, st.st_dev, st.st_ino);
}

Folder::Folder(Folder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), device_(other.device_), inode_(other.inode_) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// Calls each(name) for every entry of the open folder; false when the listing
// fails part way.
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
    each(name);
  }
  const bool failed = errno != 0;
  ::closedir(dir);
  return !failed;
}

}  // namespace

bool Folder::same_as(const Folder& other) const {
  return device_ == other.device_ && inode_ == other.inode_;
}

std::optional<std::vector<std::string>> Folder::entries() const {
  std::vector<std::string> names;
  if (!for_each_entry(fd_, [&](std::string_view name) { names.emplace_back(name); })) {
    return std::nullopt;
  }
  return names;
}

std::optional<ReadFile> Folder::open_file(std::string_view name, bool* opened) const {
  char terminated[NAME_MAX + 1];
  const int fd = entry_name(name, terminated) ? ::openat(fd_, terminated, kReadFlags) : -1;
  if (opened) *opened = fd >= 0;
  return ReadFile::regular(fd);
}

std::optional<CopyTarget> CopyTarget::open(std::string_view folder) {
  struct stat folder_st {};
  const int fd = open_folder(folder, folder_st);
  if (fd < 0) return std::nullopt;
  CopyTarget target(fd, folder_st.st_dev, folder_st.st_ino);
  std::vector<std::string> stale;
  for_each_entry(fd, [&](std::string_view name) {
    if (is_left_temporary(name)) stale.emplace_back(name);
  });
  for (const std::string& name : stale) {
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      ::unlinkat(fd, name.c_str(), 0);
    }
  }
  return target;
}

CopyTarget::CopyTarget(CopyTarget&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      device_(other.device_),
      inode_(other.inode_),
      unnamed_files_(other.unnamed_files_),
      announcing_(other.announcing_),
      waiting_(std::exchange(other.waiting_, {})),
      next_temporary_(other.next_temporary_),
      named_(other.named_) {}

CopyTarget& CopyTarget::operator=(CopyTarget&& other) noexcept {
  if (this != &other) {
    remove_waiting();
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
    unnamed_files_ = other.unnamed_files_;
    announcing_ = other.announcing_;
    waiting_ = std::exchange(other.waiting_, {});
    next_temporary_ = other.next_temporary_;
    named_ = other.named_;
  }
  return *this;
}

CopyTarget::~CopyTarget() {
  remove_waiting();
  if (fd_ >= 0) ::close(fd_);
}

void CopyTarget::remove_waiting() {
  const std::string key = faults::recording() ? key_of(device_, inode_) : std::string();
  for (const auto& [temp, name] : waiting_) {
    if (::unlinkat(fd_, temp.c_str(), 0) == 0) faults::did({Kind::unlink, 0, key, temp});
  }
  waiting_.clear();
}

namespace {

using Copied = CopyTarget::Copied;

Copied failure_of(int error) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return Copied::no_room;
  if (error == EACCES || error == EPERM || error == EROFS) return Copied::refused;
  return Copied::failed;
}

Copied failure_of(Contents contents) {
  return contents == Contents::read_failed ? Copied::unreadable : failure_of(errno);
}

// Writes the copy as a file without a name in the folder and links it under
// the temporary name only once it is whole: until then a failure or a killed
// run leaves nothing at all. not_here, with nothing written, where the file
// system has no files without a name (or the system cannot link one).
Copied copy_unnamed(int folder, const std::string& key, const ReadFile& from, int from_fd,
                    const std::function<std::string()>& temporary_name, std::string& temp,
                    bool& not_here) {
  const int to = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (to < 0) {
    not_here = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return failure_of(errno);
  }
  const std::uint64_t file = faults::recording() ? faults::made_file() : 0;
  if (const Contents contents = copy_contents(from_fd, to, from.size());
      contents != Contents::copied) {
    const Copied why = failure_of(contents);
    ::close(to);
    return why;
  }
  faults::did({Kind::write, file});
  if (!from.unchanged()) {
    ::close(to);
    return Copied::changed;
  }
  // A file without a name is linked by its place among the process's files.
  const std::string self = "/proc/self/fd/" + std::to_string(to);
  int linked = -1;
  for (int attempt = 0; attempt < 100 && linked != 0; ++attempt) {
    temp = temporary_name();
    linked = ::linkat(AT_FDCWD, self.c_str(), folder, temp.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno != EEXIST) break;
  }
  if (linked != 0) {
    const int error = errno;
    ::close(to);
    not_here = error == ENOENT || error == EACCES || error == EPERM;
    return failure_of(error);
  }
  faults::did({Kind::link, file, key, temp});
  if (!close_written(to)) {
    const Copied why = failure_of(errno);
    if (::unlinkat(folder, temp.c_str(), 0) == 0) faults::did({Kind::unlink, 0, key, temp});
    return why;
  }
  return Copied::yes;
}

}  // namespace

CopyTarget::Copied CopyTarget::copy_in(const Folder& from, std::string_view name,
                                       const FileSeen& seen, const Folder* next_from,
                                       std::string_view next_name) {
  char terminated[NAME_MAX + 1];
  if (!entry_name(name, terminated)) return Copied::failed;
  auto source = ReadFile::regular(::openat(from.fd_, terminated, kReadFlags));
  if (!source) {
    // Gone, or something else than a file now: not what was seen.
    struct stat st {};
    if (::fstatat(from.fd_, terminated, &st, 0) != 0) {
      return errno == ENOENT ? Copied::changed : Copied::unreadable;
    }
    return S_ISREG(st.st_mode) ? Copied::unreadable : Copied::changed;
  }
  if (source->seen() != seen) return Copied::changed;
  // A picture copied into its own folder would replace itself with its own
  // copy for nothing; it is in place already.
  if (from.device_ == device_ && from.inode_ == inode_) {
    ++named_;
    return Copied::yes;
  }
  if (next_from) {
    // Warm, a look at one byte of the source is all this costs: its last,
    // since the survey has just read its start.
    std::uint8_t last = 0;
    if (!announcing_ && source->size() > 0) {
      announcing_ = !source->read_at_once(source->size() - 1, std::span<std::uint8_t>(&last, 1));
    }
    if (announcing_) next_from->announce(next_name);
  }
  const auto temporary_name = [this] {
    return std::string(kTemporaryStart) + std::to_string(this_process()) + "-" +
           std::to_string(next_temporary_++) + std::string(kTemporaryEnd);
  };
  const std::string key = faults::recording() ? key_of(device_, inode_) : std::string();
  std::string temp;
  if (unnamed_files_) {
    bool not_here = false;
    const Copied copied =
        copy_unnamed(fd_, key, *source, source->fd_, temporary_name, temp, not_here);
    if (copied == Copied::yes) waiting_.push_back({std::move(temp), terminated});
    if (!not_here) return copied;
    unnamed_files_ = false;
  }
  int to = -1;
  for (int attempt = 0; attempt < 100 && to < 0; ++attempt) {
    temp = temporary_name();
    to = ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (to < 0 && errno != EEXIST) return failure_of(errno);
  }
  if (to < 0) return Copied::failed;
  const std::uint64_t file = faults::recording() ? faults::made_file() : 0;
  faults::did({Kind::link, file, key, temp});
  const Contents contents = copy_contents(source->fd_, to, source->size());
  Copied why = contents == Contents::copied ? Copied::yes : failure_of(contents);
  if (why == Copied::yes) faults::did({Kind::write, file});
  if (!close_written(to) && why == Copied::yes) why = failure_of(errno);
  if (why == Copied::yes && !source->unchanged()) why = Copied::changed;
  if (why != Copied::yes) {
    if (::unlinkat(fd_, temp.c_str(), 0) == 0) faults::did({Kind::unlink, 0, key, temp});
    return why;
  }
  waiting_.push_back({std::move(temp), terminated});
  return Copied::yes;
}

CopyTarget::Finished CopyTarget::finish(bool to_disk) {
  const std::string key = faults::recording() ? key_of(device_, inode_) : std::string();
  Finished finished;
  // One flush of the whole file system costs far less than one per picture.
  if (to_disk && !waiting_.empty()) {
    if (faults::fails(Step::flush) || ::syncfs(fd_) != 0) {
      finished.copied = Copied::failed;
      remove_waiting();
      return finished;
    }
    faults::did({Kind::flush_all});
  }
  std::size_t done = 0;
  for (; done < waiting_.size(); ++done) {
    const auto& [temp, name] = waiting_[done];
    const bool injected = faults::fails(Step::rename);
    if (injected || ::renameat(fd_, temp.c_str(), fd_, name.c_str()) != 0) {
      finished.copied = injected ? failure_of(injected_error()) : failure_of(errno);
      finished.name = name;
      break;
    }
    faults::did({Kind::rename, 0, key, temp, name});
    ++named_;
  }
  const bool renamed = done > 0;
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(done));
  remove_waiting();
  if (to_disk && renamed) {
    if (faults::fails(Step::flush) || ::fsync(fd_) != 0) {
      if (finished.copied == Copied::yes) finished.copied = Copied::failed;
    } else {
      faults::did({Kind::flush_folder, 0, key});
    }
  }
  return finished;
}

namespace faults {

std::string folder_key(std::string_view path) {
  const auto st = stat_of(path);
  return st ? key_of(st->st_dev, st->st_ino) : std::string(path);
}

}  // namespace faults

}  // namespace platform
