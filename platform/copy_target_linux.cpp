// Copies that are whole or absent, on Linux.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/copy_target.hpp"
#include "platform/fault_injection.hpp"
#include "platform/fs.hpp"
#include "platform/internal/fs_linux_parts.hpp"
#include "platform/internal/native_access_posix.hpp"
#include "platform/internal/open_entry_posix.hpp"
#include "platform/processes.hpp"

namespace platform {

struct CopyTarget::Native : HeldFolder {
  using HeldFolder::HeldFolder;
  static constexpr std::size_t kMostHeld = 4096;
  // Whether the folder's file system makes files without a name, until it is
  // found not to.
  bool unnamed_files = true;
  // Whether a file without a name is linked by its descriptor itself, until
  // the system refuses it (older kernels let only a process that may search
  // every folder; the others link it through /proc, a longer way).
  bool link_by_descriptor = true;
  // Whether the sources are read from a cold disk, once a copy found so, and
  // how many copies have looked.
  bool announcing = false;
  std::size_t looked = 0;
  // Each copy, held open as a file without a name or under its temporary
  // name, and the name it takes at finish.
  struct Waiting {
    UniqueFd held;     // a file without a name, until it takes its name
    std::string temp;  // otherwise its temporary name
    std::string name;
    std::uint64_t file = 0;  // the copy in the record of operations
  };
  std::vector<Waiting> waiting;
  // How many copies may wait as files without a name, held open (the others
  // wait under temporary names), and how many do.
  std::size_t most_held = 0;
  std::size_t held = 0;
  // The start of each temporary name, made once ("...-<process>-").
  std::string temporary_start = std::string(kTemporaryStart) + std::to_string(this_process()) + "-";
};

namespace {

using namespace linux_parts;
using faults::Step;
using Kind = faults::Operation::Kind;

// How many copies may be held open: a quarter of the files the process may
// still open, at most most.
std::size_t copies_held_at_most(std::size_t most) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur == RLIM_INFINITY) return most;
  std::size_t open_now = 0;
  if (UniqueFd listed(::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); listed) {
    for_each_entry(listed.get(), [&](std::string_view, unsigned char) { ++open_now; });
  }
  const auto may = static_cast<std::size_t>(limit.rlim_cur);
  return std::min(most, (may > open_now ? may - open_now : 0) / 4);
}

// Whether the process may open no more files now.
bool out_of_descriptors() { return errno == EMFILE || errno == ENFILE; }

// A temporary file of the program's own that a run which is gone left: one
// of a run still at work (another run into the same folder) stays.
bool is_left_temporary(std::string_view name) {
  return name.size() > CopyTarget::kTemporaryStart.size() + CopyTarget::kTemporaryEnd.size() &&
         name.starts_with(CopyTarget::kTemporaryStart) &&
         name.ends_with(CopyTarget::kTemporaryEnd) &&
         process_is_gone(process_in_name(name, CopyTarget::kTemporaryStart));
}

}  // namespace

std::optional<CopyTarget> CopyTarget::open(std::string_view folder) {
  const auto opened = Folder::open(folder);
  if (!opened) return std::nullopt;
  return open(*opened);
}

std::optional<CopyTarget> CopyTarget::open(const Folder& folder) {
  // A descriptor of the target's own, whose listing never moves the
  // folder's.
  const int fd = ::openat(NativeAccess::fd(folder), ".", kReadFlags | O_DIRECTORY);
  if (fd < 0) return std::nullopt;
  const auto [device, inode] = NativeAccess::identity(folder);
  CopyTarget target(NativePtr(new Native(fd, device, inode)));
  target.native_->most_held = copies_held_at_most(Native::kMostHeld);
  std::vector<std::string> stale;
  for_each_entry(fd, [&](std::string_view name, unsigned char) {
    if (is_left_temporary(name)) stale.emplace_back(name);
  });
  for (const std::string& name : stale) {
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        ::unlinkat(fd, name.c_str(), 0) == 0) {
      faults::freed(static_cast<std::uint64_t>(st.st_size));
    }
  }
  return target;
}

// The folder's descriptor closes itself with it.
void CopyTarget::DeleteNative::operator()(Native* native) const noexcept { delete native; }

void CopyTarget::remove_waiting() {
  const std::string key =
      faults::recording() ? key_of(native_->device, native_->inode) : std::string();
  // A file without a name goes with its descriptor.
  for (const auto& waiting : native_->waiting) {
    if (waiting.held) continue;
    if (::unlinkat(native_->fd.get(), waiting.temp.c_str(), 0) == 0)
      faults::did({Kind::unlink, 0, key, waiting.temp});
  }
  native_->waiting.clear();
  native_->held = 0;
}

namespace {

using Copied = CopyTarget::Copied;

// A temporary name of the program's own, made anew.
std::string made_temporary_name(const std::string& start, unsigned& next) {
  return start + std::to_string(next++) + std::string(CopyTarget::kTemporaryEnd);
}

Copied failure_of(int error) {
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return Copied::no_room;
  if (error == EACCES || error == EPERM || error == EROFS) return Copied::refused;
  return Copied::failed;
}

Copied failure_of(Contents contents) {
  return contents == Contents::read_failed ? Copied::unreadable : failure_of(errno);
}

// Links a file without a name under name in the folder: by its descriptor,
// or, where the system does not let the process (by_descriptor then turns
// false), by its place among the process's files. 0, or -1 with errno.
int link_unnamed(int file, int folder, const std::string& name, bool& by_descriptor) {
  if (by_descriptor) {
    if (::linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;
    by_descriptor = false;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  return ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
}

// Links a file without a name under a temporary name made anew. 0, or -1 with
// errno.
int link_temporary(int file, int folder, const std::function<std::string()>& temporary_name,
                   std::string& temp, bool& by_descriptor) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = temporary_name();
    if (link_unnamed(file, folder, temp, by_descriptor) == 0) return 0;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Writes the copy as a file without a name in the folder. Once it is whole it
// is held open to take its name at finish (held), or, where no more may be
// held, linked under a temporary name: until then a failure or a killed run
// leaves nothing at all. not_here, with nothing written, where the file
// system has no files without a name (or the system cannot link one).
Copied copy_unnamed(int folder, const std::string& key, const ReadFile& from, int from_fd,
                    const std::function<std::string()>& temporary_name, std::string& temp,
                    UniqueFd* held, std::uint64_t& file, bool& by_descriptor, bool& not_here) {
  UniqueFd to(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (!to) {
    not_here = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL;
    return failure_of(errno);
  }
  file = faults::recording() ? faults::made_file() : 0;
  if (const Contents contents = copy_contents(from_fd, to.get(), from.size());
      contents != Contents::copied) {
    return failure_of(contents);
  }
  faults::did({Kind::write, file});
  if (!from.unchanged()) return Copied::changed;
  if (held) {
    *held = std::move(to);
    return Copied::yes;
  }
  if (link_temporary(to.get(), folder, temporary_name, temp, by_descriptor) != 0) {
    const int error = errno;
    not_here = error == ENOENT || error == EACCES || error == EPERM;
    return failure_of(error);
  }
  faults::did({Kind::link, file, key, temp});
  if (!close_written(to.release())) {
    const Copied why = failure_of(errno);
    if (::unlinkat(folder, temp.c_str(), 0) == 0) faults::did({Kind::unlink, 0, key, temp});
    return why;
  }
  return Copied::yes;
}

// Writes the copy under a temporary name of its own, made anew, and removes
// it again where it is not whole.
Copied copy_named(int folder, const std::string& key, const ReadFile& from, int from_fd,
                  const std::function<std::string()>& temporary_name, std::string& temp) {
  int to = -1;
  for (int attempt = 0; attempt < 100 && to < 0; ++attempt) {
    temp = temporary_name();
    to = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (to < 0 && errno != EEXIST) return failure_of(errno);
  }
  if (to < 0) return Copied::failed;
  const std::uint64_t file = faults::recording() ? faults::made_file() : 0;
  faults::did({Kind::link, file, key, temp});
  const Contents contents = copy_contents(from_fd, to, from.size());
  Copied why = contents == Contents::copied ? Copied::yes : failure_of(contents);
  if (why == Copied::yes) faults::did({Kind::write, file});
  if (!close_written(to) && why == Copied::yes) why = failure_of(errno);
  if (why == Copied::yes && !from.unchanged()) why = Copied::changed;
  if (why != Copied::yes) {
    if (::unlinkat(folder, temp.c_str(), 0) == 0) faults::did({Kind::unlink, 0, key, temp});
  }
  return why;
}

// The source, opened by its name, when it is still the file that was seen;
// otherwise whether it changed or could not be read.
std::expected<ReadFile, Copied> open_as_seen(const Folder& from, const char* name,
                                             const FileSeen& seen) {
  auto source = NativeAccess::regular(::openat(NativeAccess::fd(from), name, kReadFlags));
  if (!source) {
    // Gone, or something else than a file now: not what was seen.
    struct stat st {};
    if (::fstatat(NativeAccess::fd(from), name, &st, 0) != 0) {
      return std::unexpected(errno == ENOENT ? Copied::changed : Copied::unreadable);
    }
    return std::unexpected(S_ISREG(st.st_mode) ? Copied::unreadable : Copied::changed);
  }
  if (source->seen() != seen) return std::unexpected(Copied::changed);
  return std::move(*source);
}

}  // namespace

CopyTarget::Copied CopyTarget::copy_in(const Folder& from, std::string_view name,
                                       const FileSeen& seen, std::string_view as,
                                       const Folder* next_from, std::string_view next_name) {
  char terminated[NAME_MAX + 1];
  char target[NAME_MAX + 1];
  if (as.empty()) as = name;
  if (!entry_name(name, terminated) || !entry_name(as, target)) return Copied::failed;
  const std::string key =
      faults::recording() ? key_of(native_->device, native_->inode) : std::string();
  const auto temporary_name = [this] {
    return made_temporary_name(native_->temporary_start, next_temporary_);
  };
  // Where the process may open no more files (the rest of the program holds
  // more than was left when the target was opened), the copies held so far
  // are linked under temporary names and let go, and no more are held.
  const auto let_held_go = [&] {
    native_->most_held = 0;
    for (Native::Waiting& copy : native_->waiting) {
      if (!copy.held) continue;
      if (link_temporary(copy.held.get(), native_->fd.get(), temporary_name, copy.temp,
                         native_->link_by_descriptor) != 0)
        return false;
      faults::did({Kind::link, copy.file, key, copy.temp});
      --native_->held;
      if (!close_written(copy.held.release())) return false;
    }
    return true;
  };
  auto source = open_as_seen(from, terminated, seen);
  if (!source && out_of_descriptors()) {
    if (native_->held > 0 && let_held_go()) source = open_as_seen(from, terminated, seen);
    // Still no room for one more file: the picture is not to blame.
    if (!source && out_of_descriptors()) return Copied::failed;
  }
  if (!source) return source.error();
  // A picture copied into its own folder under its own name would replace
  // itself with its own copy for nothing; it is in place already.
  if (as == name && NativeAccess::identity(from) == std::pair{native_->device, native_->inode}) {
    ++named_;
    return Copied::yes;
  }
  if (next_from) {
    // Warm, a look at one byte of the source is all this costs: its last,
    // since the survey has just read its start. The first sources look, then
    // one in eight: the look is a system call of its own.
    std::uint8_t last = 0;
    const bool looks = native_->looked < 16 || native_->looked % 8 == 0;
    ++native_->looked;
    if (!native_->announcing && looks && source->size() > 0) {
      native_->announcing =
          !source->read_at_once(source->size() - 1, std::span<std::uint8_t>(&last, 1));
    }
    if (native_->announcing) next_from->announce(next_name);
  }
  std::string temp;
  UniqueFd held;
  std::uint64_t file = 0;
  Copied copied = Copied::failed;
  bool not_here = !native_->unnamed_files;
  if (native_->unnamed_files) {
    const bool may_hold = native_->held < native_->most_held;
    copied =
        copy_unnamed(native_->fd.get(), key, *source, NativeAccess::fd(*source), temporary_name,
                     temp, may_hold ? &held : nullptr, file, native_->link_by_descriptor, not_here);
    if (copied == Copied::failed && out_of_descriptors() && native_->held > 0 && let_held_go()) {
      copied =
          copy_unnamed(native_->fd.get(), key, *source, NativeAccess::fd(*source), temporary_name,
                       temp, nullptr, file, native_->link_by_descriptor, not_here);
    }
    native_->unnamed_files = !not_here;
  }
  if (not_here) {
    copied = copy_named(native_->fd.get(), key, *source, NativeAccess::fd(*source), temporary_name,
                        temp);
  }
  if (copied == Copied::yes) {
    if (held) ++native_->held;
    native_->waiting.push_back({std::move(held), std::move(temp), target, file});
  }
  return copied;
}

CopyTarget::Finished CopyTarget::finish(bool to_disk) {
  const std::string key =
      faults::recording() ? key_of(native_->device, native_->inode) : std::string();
  Finished finished;
  // One flush of the whole file system costs far less than one per picture.
  if (to_disk && !native_->waiting.empty()) {
    if (faults::fails(Step::flush) || ::syncfs(native_->fd.get()) != 0) {
      finished.copied = Copied::failed;
      remove_waiting();
      return finished;
    }
    faults::did({Kind::flush_all});
  }
  const auto temporary_name = [this] {
    return made_temporary_name(native_->temporary_start, next_temporary_);
  };
  // Gives one copy its name; 0, or the system's error. A file without a name
  // is linked under it, or, where a file of that name is there (an older
  // picture the user chose to replace), under a temporary name first, which
  // then replaces that file in one rename.
  const auto name_copy = [&](Native::Waiting& copy) {
    const int folder = native_->fd.get();
    if (copy.held) {
      if (link_unnamed(copy.held.get(), folder, copy.name, native_->link_by_descriptor) == 0) {
        faults::did({Kind::link, copy.file, key, copy.name});
        if (close_written(copy.held.release())) return 0;
        const int error = errno;
        if (::unlinkat(folder, copy.name.c_str(), 0) == 0)
          faults::did({Kind::unlink, 0, key, copy.name});
        return error;
      }
      if (errno != EEXIST) return errno;
      if (link_temporary(copy.held.get(), folder, temporary_name, copy.temp,
                         native_->link_by_descriptor) != 0)
        return errno;
      faults::did({Kind::link, copy.file, key, copy.temp});
      if (!close_written(copy.held.release())) return errno;  // its temporary name goes below
    }
    if (::renameat(folder, copy.temp.c_str(), folder, copy.name.c_str()) != 0) return errno;
    faults::did({Kind::rename, 0, key, copy.temp, copy.name});
    return 0;
  };
  std::size_t done = 0;
  for (; done < native_->waiting.size(); ++done) {
    Native::Waiting& copy = native_->waiting[done];
    const bool injected = faults::fails(Step::rename);
    if (const int error = injected ? injected_error() : name_copy(copy); error != 0) {
      finished.copied = failure_of(error);
      // The copy was written here without a name or under a name of the
      // program's own: a refusal of its own name is the name's.
      if (error == EACCES || error == EPERM || error == EINVAL || error == EILSEQ ||
          error == ENAMETOOLONG)
        finished.copied = Copied::name_refused;
      finished.name = copy.name;
      break;
    }
    ++named_;
  }
  const bool renamed = done > 0;
  native_->waiting.erase(native_->waiting.begin(),
                         native_->waiting.begin() + static_cast<std::ptrdiff_t>(done));
  remove_waiting();
  if (to_disk && renamed) {
    if (faults::fails(Step::flush) || ::fsync(native_->fd.get()) != 0) {
      if (finished.copied == Copied::yes) finished.copied = Copied::failed;
    } else {
      faults::did({Kind::flush_folder, 0, key});
    }
  }
  return finished;
}

}  // namespace platform
