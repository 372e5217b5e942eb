#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fs.hpp"

namespace platform {

// A folder that pictures are copied into. Every copy is whole or absent: it is
// written under a temporary name of the program's own (on Linux as a file
// without a name, held open, or, beyond what the process may hold, linked
// under a temporary name once complete) and takes the picture's name only at
// finish, so a failure at any point leaves a picture of that name that was
// there before as it was.
class CopyTarget {
 public:
  // Opens the folder and removes the temporary files that a run killed while
  // it copied left there (only those of processes that are gone: another run
  // copying into the same folder keeps its own).
  static std::optional<CopyTarget> open(std::string_view folder);
  // The same on a folder held open: on Linux the folder it is, whatever its
  // path text names by now; on Windows the folder its path names now.
  static std::optional<CopyTarget> open(const Folder& folder);
  CopyTarget(CopyTarget&& other) noexcept;
  CopyTarget& operator=(CopyTarget&& other) noexcept;
  CopyTarget(const CopyTarget&) = delete;
  CopyTarget& operator=(const CopyTarget&) = delete;
  // Removes the copies that were never given their names.
  ~CopyTarget();

  // Copies the entry of that name in the folder from into this folder, to
  // take the name as at finish (the entry's own name where as is empty),
  // replacing a file of that name. The entry is
  // reached by its name inside the folder, as the survey reached it, and
  // copied only while it is the file that was seen: one that is another file
  // now, or whose length or change time differ before or after its bytes are
  // copied, is changed, and nothing of it is left here. A picture copied into
  // its own folder under its own name is left as it is.
  //
  // A copy that fails says why: no room left here, writing here refused, the
  // picture no longer readable, or another failure of the disk; at finish,
  // also that the disk refused the copy's name (a FAT file system through
  // FUSE takes no name outside ASCII, and says "permission denied").
  //
  // next_from and next_name, where given, name the picture to be copied after
  // this one: once a copy's source is found not to be in memory (a cold disk),
  // each next picture is announced before the current one is copied, so that
  // the disk reads it meanwhile.
  enum class Copied { yes, changed, no_room, refused, name_refused, unreadable, failed };
  Copied copy_in(const Folder& from, std::string_view name, const FileSeen& seen,
                 std::string_view as = {}, const Folder* next_from = nullptr,
                 std::string_view next_name = {});

  // Gives every copy made so far its picture's name. With to_disk the copies
  // are on the disk before any of them takes its name, and the names are on
  // the disk before this returns, so that a power cut at any moment leaves
  // each name on a whole picture, the old one or the new one, and nothing may
  // name the folder before its pictures are there. The copies not named when
  // it fails are removed; Finished tells why it failed, and the name that a
  // copy could not take (none when the copies could not be put on the disk).
  struct Finished {
    Copied copied = Copied::yes;
    std::string name;
  };
  Finished finish(bool to_disk = true);
  // How many pictures are in the folder under their names by now: those
  // given their names and those that were in place already.
  std::size_t named() const { return named_; }

  // Temporary files of the program's own start and end so; no picture's
  // name does.
  static constexpr std::string_view kTemporaryStart = ".vantrel-copy-";
  static constexpr std::string_view kTemporaryEnd = ".tmp";
  static bool is_temporary(std::string_view name) {
    return name.size() > kTemporaryStart.size() + kTemporaryEnd.size() &&
           name.starts_with(kTemporaryStart) && name.ends_with(kTemporaryEnd);
  }
  // Removes what runs that are gone left in the folder (as open does), so
  // that its room and its files are the user's alone.
  static void remove_left_behind(const Folder& folder) { static_cast<void>(open(folder)); }

 private:
  // The system's own: its handle on the folder, what it knows of the folder
  // and the copies waiting for their names. Each system's file defines it,
  // how it is deleted and remove_waiting; the moves and the end, the same on
  // every system, are in copy_target.cpp, which does not know it (hence a
  // deleter of its own rather than std::default_delete).
  struct Native;
  struct DeleteNative {
    void operator()(Native* native) const noexcept;
  };
  using NativePtr = std::unique_ptr<Native, DeleteNative>;
  explicit CopyTarget(NativePtr native);
  void remove_waiting();

  NativePtr native_;
  unsigned next_temporary_ = 0;
  std::size_t named_ = 0;
};

}  // namespace platform
