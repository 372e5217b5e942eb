// The file layer on Linux: files and folders by the program's path text.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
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
#include "platform/internal/fs_linux_parts.hpp"
#include "platform/internal/native_access_posix.hpp"
#include "platform/internal/open_entry_posix.hpp"
#include "platform/internal/path_text_parts.hpp"
#include "platform/path_text.hpp"

namespace platform {
namespace {

using namespace linux_parts;

using faults::Step;
using Kind = faults::Operation::Kind;

std::optional<struct stat> stat_of(std::string_view path) {
  struct stat st {};
  if (::stat(native_path(path).c_str(), &st) != 0) return std::nullopt;
  return st;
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
  // A file system of no size at all cannot tell its room (FAT and Samba
  // shares through FUSE: fusefat, smbnetfs); the writes tell instead.
  if ((st.f_blocks == 0 || faults::sizeless()) && !faults::room_limit()) return std::nullopt;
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

void MadeFolders::remove_empty() {
  for (auto folder = paths_.rbegin(); folder != paths_.rend(); ++folder) ::rmdir(folder->c_str());
  paths_.clear();
}

CreateResult create_folders(std::string_view path, MadeFolders* made) {
  // A drive is not a folder to make: a letter with no drive behind it fails.
  if (const auto root = path_text_parts::native_drive_root(path); !root.empty()) {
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
  MadeFolders here;
  for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
    const bool injected = faults::fails(Step::make_folder);
    if (injected || ::mkdir(folder->c_str(), 0777) != 0) {
      if (!injected && errno == EEXIST && std::filesystem::is_directory(*folder, error)) continue;
      // A full disk half way leaves no empty folder behind.
      here.remove_empty();
      return CreateResult::failed;
    }
    here.add(folder->string());
    if (made != nullptr) made->add(folder->string());
    if (faults::recording()) {
      faults::did({Kind::make_folder, 0, faults::folder_key(folder->parent_path().string()),
                   folder->filename().string()});
    }
  }
  if (!std::filesystem::is_directory(native, error)) {
    here.remove_empty();
    return CreateResult::failed;
  }
  return CreateResult::created;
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

void SystemHandle::reset(std::intptr_t bits) {
  if (bits_ >= 0) ::close(static_cast<int>(bits_));
  bits_ = bits;
}

std::optional<ReadFile> ReadFile::regular(SystemHandle handle) {
  const int fd = static_cast<int>(handle.bits());
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  faults::opened_for_reading();
  return ReadFile(std::move(handle), seen_of(st));
}

bool ReadFile::unchanged() const { return seen_now(NativeAccess::fd(*this)) == seen_; }

std::optional<ReadFile> ReadFile::open(std::string_view path) {
  return NativeAccess::regular(::open(native_path(path).c_str(), kReadFlags));
}

std::size_t ReadFile::read_at(std::uint64_t offset, std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::pread(NativeAccess::fd(*this), into.data() + done, into.size() - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or a broken file: what was read stands
    done += static_cast<std::size_t>(n);
  }
  return done;
}

namespace {

// Whether every page of the range is in the system's memory. A read that may
// not wait is also refused a page that is there but marked as where the
// system's own read-ahead of the file goes on (a file just read through, as
// one copied there is): such a read waits for no disk.
bool in_memory(int fd, std::uint64_t offset, std::size_t length) {
  static const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  constexpr std::size_t kMostPages = 16;
  const std::uint64_t from = offset / page * page;
  const std::uint64_t span = offset + length - from;
  const std::size_t pages = static_cast<std::size_t>((span + page - 1) / page);
  if (length == 0 || pages > kMostPages) return false;
  void* mapped = ::mmap(nullptr, span, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(from));
  if (mapped == MAP_FAILED) return false;
  unsigned char resident[kMostPages] = {};
  const bool told = ::mincore(mapped, span, resident) == 0;
  ::munmap(mapped, span);
  return told && std::all_of(resident, resident + pages, [](unsigned char p) { return p & 1; });
}

}  // namespace

std::optional<std::size_t> ReadFile::read_at_once(std::uint64_t offset,
                                                  std::span<std::uint8_t> into) {
  // Kernels before 4.14 know no such read; they are asked once.
  static bool supported = true;
  if (!supported || into.empty()) return read_at(offset, into);
  iovec piece{into.data(), into.size()};
  ssize_t n = -1;
  do {
    n = ::preadv2(NativeAccess::fd(*this), &piece, 1, static_cast<off_t>(offset), RWF_NOWAIT);
  } while (n < 0 && errno == EINTR);
  const std::uint64_t end = std::min<std::uint64_t>(seen_.size, offset + into.size());
  const bool refused =
      (n < 0 && errno == EAGAIN) || (n >= 0 && offset + static_cast<std::uint64_t>(n) < end);
  if (refused) {
    if (end > offset && in_memory(NativeAccess::fd(*this), offset, end - offset))
      return read_at(offset, into);
    return std::nullopt;
  }
  if (n < 0 && (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)) {
    supported = false;
    return read_at(offset, into);
  }
  if (n < 0) return 0;  // a broken file, as read_at answers it
  return static_cast<std::size_t>(n);
}

void ReadFile::announce(std::uint64_t offset, std::uint64_t length) {
  ::posix_fadvise(NativeAccess::fd(*this), static_cast<off_t>(offset), static_cast<off_t>(length),
                  POSIX_FADV_WILLNEED);
}

std::size_t files_open_ahead(std::size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
  // A quarter of the limit: what the rest of the program holds is not known
  // here, and a failed open ahead would only cost the reading ahead.
  return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), 1, wanted);
}

std::size_t folders_held_at_most(std::size_t wanted) { return files_open_ahead(wanted); }

Folder::Folder(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Folder::Folder(Folder&& other) noexcept = default;
Folder& Folder::operator=(Folder&& other) noexcept = default;
Folder::~Folder() = default;

std::optional<Folder> Folder::open(std::string_view path) {
  struct stat st {};
  const int fd = linux_parts::open_folder(path, st);
  if (fd < 0) return std::nullopt;
  return NativeAccess::folder(fd, st.st_dev, st.st_ino);
}

bool Folder::same_as(const Folder& other) const {
  return NativeAccess::identity(*this) == NativeAccess::identity(other);
}

std::optional<std::vector<std::string>> Folder::entries() const {
  std::vector<std::string> names;
  if (!for_each_entry(native_->fd.get(),
                      [&](std::string_view name, unsigned char) { names.emplace_back(name); })) {
    return std::nullopt;
  }
  return names;
}

std::optional<FolderListing> Folder::listing() const {
  FolderListing listing;
  const auto each = [&](std::string_view name, unsigned char type) {
    listing.names.emplace_back(name);
    // A link says DT_LNK, and is no folder to look into.
    bool folder = type == DT_DIR;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      folder = ::fstatat(native_->fd.get(), listing.names.back().c_str(), &st,
                         AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISDIR(st.st_mode);
    }
    if (folder) listing.folders.emplace_back(name);
  };
  // Room for the names of a large folder at once, guessed from its size (on
  // ext4 and most others, the bytes its entries take; 24 is an entry of a
  // 16-byte name), so that a folder of thousands is not moved again and again
  // into new memory as it is listed; a guess too large costs only room never
  // written, and at most so many names are guessed.
  const auto many = [&] {
    constexpr std::size_t kMostGuessed = 1 << 16;
    if (struct stat st{}; ::fstat(native_->fd.get(), &st) == 0 && st.st_size > 0) {
      listing.names.reserve(std::min(static_cast<std::size_t>(st.st_size) / 24, kMostGuessed));
    }
  };
  if (!for_each_entry(native_->fd.get(), each, many)) return std::nullopt;
  return listing;
}

std::optional<Folder> Folder::open_folder(std::string_view name) const {
  char terminated[NAME_MAX + 1];
  if (!entry_name(name, terminated)) return std::nullopt;
  // O_NOFOLLOW: a link put where the folder was is not followed.
  const int fd = ::openat(native_->fd.get(), terminated, kReadFlags | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return NativeAccess::folder(fd, st.st_dev, st.st_ino);
}

std::optional<ReadFile> Folder::open_file(std::string_view name, bool* opened) const {
  char terminated[NAME_MAX + 1];
  const int fd =
      entry_name(name, terminated) ? ::openat(native_->fd.get(), terminated, kReadFlags) : -1;
  if (opened) *opened = fd >= 0;
  return NativeAccess::regular(fd);
}

namespace faults {

std::string folder_key(std::string_view path) {
  const auto st = stat_of(path);
  return st ? key_of(st->st_dev, st->st_ino) : std::string(path);
}

}  // namespace faults

}  // namespace platform
