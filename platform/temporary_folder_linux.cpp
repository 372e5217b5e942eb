/*
 * Keeps a private folder on Linux, fills it with files and clears it away again. The candidate
 * places are worked out from TMPDIR and /var/tmp, and a folder made in one of them is locked at
 * once through the descriptor that folder_ keeps open. Writes and deletions go through that
 * descriptor, and written_ remembers the finished files so that removal touches no others.
 * Clearing up after dead runs relies on the same two marks that creation sets: the process number
 * in the name and the lock.
 */
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/fault_injection.hpp"
#include "platform/internal/native_access_posix.hpp"
#include "platform/internal/open_entry_posix.hpp"
#include "platform/processes.hpp"
#include "platform/temporary_folder.hpp"

namespace platform {
namespace {

bool in_memory(const char* folder) {
  struct statfs st {};
  // A place that cannot be asked counts as not in memory, so it keeps its turn in the order.
  if (::statfs(folder, &st) != 0) return false;
  return st.f_type == TMPFS_MAGIC || st.f_type == RAMFS_MAGIC;
}

TemporaryFolder::Failure failure_of(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG ? TemporaryFolder::Failure::no_room
                                                              : TemporaryFolder::Failure::refused;
}

}  // namespace

std::vector<std::string> TemporaryFolder::places() {
  const char* set = std::getenv("TMPDIR");
  std::string base = (set != nullptr && *set != '\0') ? set : "/tmp";
  while (base.size() > 1 && base.ends_with('/')) base.pop_back();
  struct stat st {};
  const bool var_tmp = base != "/var/tmp" && ::stat("/var/tmp", &st) == 0 && S_ISDIR(st.st_mode) &&
                       !in_memory("/var/tmp");
  if (!var_tmp) return {base};
  // The place in memory stays in the list as the second choice: TMPDIR=/dev/shm/ on tmpfs gives
  // /var/tmp, then /dev/shm.
  if (in_memory(base.c_str())) return {"/var/tmp", base};
  return {base, "/var/tmp"};
}

std::expected<TemporaryFolder, TemporaryFolder::Failure> TemporaryFolder::create_in(
    const std::string& place) {
  std::string path = place;
  if (!path.ends_with('/')) path += '/';
  // Process 4242 gets kNameStart, "4242-" and six characters that mkdtemp puts over the X's in
  // place. remove_left_behind_in reads the number back out of the name.
  path += std::string(kNameStart) + std::to_string(this_process()) + "-XXXXXX";
  // mkdtemp makes the folder readable by its owner only.
  if (::mkdtemp(path.data()) == nullptr) return std::unexpected(failure_of(errno));
  auto folder = Folder::open(path);
  // The lock belongs to the open descriptor, so it lasts while that stays open and the system
  // drops it when the process dies.
  if (!folder || ::flock(NativeAccess::fd(*folder), LOCK_EX | LOCK_NB) != 0) {
    ::rmdir(path.c_str());
    return std::unexpected(Failure::refused);
  }
  return TemporaryFolder(std::move(path), std::make_shared<const Folder>(std::move(*folder)));
}

void TemporaryFolder::remove_left_behind_in(const std::string& place) {
  const auto where = Folder::open(place);
  const auto names = where ? where->entries() : std::nullopt;
  if (!names) return;
  for (const std::string& name : *names) {
    // A process that is still there, or that this process cannot see (it
    // may be another user's), may still need its folder.
    if (!process_is_gone(process_in_name(name, kNameStart))) continue;
    // Its regular files go, then the folder, which stays where anything else
    // is in it; only while nobody holds its lock (a run of another system's
    // process numbers, sharing the place, may).
    const int fd = ::openat(NativeAccess::fd(*where), name.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      if (fd >= 0) ::close(fd);
      continue;
    }
    const Folder left = NativeAccess::folder(fd, st.st_dev, st.st_ino);
    // The lock is tried without waiting: a live run holds it from create_in on, and its folder is
    // then passed over.
    if (st.st_uid != ::geteuid() || ::flock(fd, LOCK_EX | LOCK_NB) != 0) continue;
    // A listing that fails counts as empty, so no file goes and the folder goes only if it really
    // is empty.
    for (const std::string& file : left.entries().value_or(std::vector<std::string>{})) {
      struct stat entry {};
      if (::fstatat(fd, file.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(entry.st_mode))
        ::unlinkat(fd, file.c_str(), 0);
    }
    ::unlinkat(NativeAccess::fd(*where), name.c_str(), AT_REMOVEDIR);
  }
}

void TemporaryFolder::remove() {
  if (path_.empty()) return;
  // The files go by the held descriptor, not by path, and folder_ is let go last because it
  // carries the lock.
  if (folder_) {
    for (const std::string& name : written_)
      ::unlinkat(NativeAccess::fd(*folder_), name.c_str(), 0);
  }
  ::rmdir(path_.c_str());
  path_.clear();
  folder_.reset();
  written_.clear();
}

std::expected<FileSeen, TemporaryFolder::Failure> TemporaryFolder::write(
    std::string_view name, std::span<const std::uint8_t> bytes) {
  if (!folder_ || !is_entry_name(name) || name == "." || name == "..") {
    return std::unexpected(Failure::refused);
  }
  const std::string file(name);
  // O_EXCL makes a name already there fail before anything is opened, so the clean-up below cannot
  // delete the earlier file.
  const int fd = ::openat(NativeAccess::fd(*folder_), file.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(failure_of(errno));
  int error = 0;
  std::size_t done = 0;
  while (error == 0 && done < bytes.size()) {
    if (faults::fails(faults::Step::write)) {
      error = faults::cause() == faults::Cause::no_room ? ENOSPC : EIO;
      break;
    }
    const ::ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes no bytes without an error counts as a full disk; otherwise the loop
      // could turn for ever.
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  struct stat st {};
  // The state has to be read while the descriptor is open. From here on the first error is kept,
  // and the close is made in any case.
  if (error == 0 && ::fstat(fd, &st) != 0) error = errno;
  if (faults::fails(faults::Step::close) && error == 0) error = EIO;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlinkat(NativeAccess::fd(*folder_), file.c_str(), 0);
    return std::unexpected(failure_of(error));
  }
  faults::wrote(bytes.size());
  // Recorded only once whole; a failed file was already unlinked above.
  written_.push_back(file);
  return seen_of(st);
}

}  // namespace platform
