#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.hpp"

namespace platform {

// A new, empty folder of the program's own in the system's temporary place,
// for files the program makes and then copies elsewhere. Destroying the object
// removes what it wrote there and the folder itself.
//
// The place is TMPDIR (/tmp without it) on Linux, unless that is a file
// system in memory (tmpfs, as /tmp is on many systems): then /var/tmp, which
// lives on a disk, so that copies of thousands of photos never fill the
// memory. On Windows it is the user's temporary folder.
class TemporaryFolder {
 public:
  // Why a folder or a file could not be made there.
  enum class Failure { no_room, refused };

  // The place's path as the program's path text. A place that lies inside
  // the folder outside_of (the picture folder, which is only ever read) is
  // not used: the next one is (/var/tmp on Linux, the user's own temporary
  // folder on Windows); empty when every place lies inside it.
  static std::string place(const Folder* outside_of = nullptr);
  static std::expected<TemporaryFolder, Failure> create(const Folder* outside_of = nullptr);
  // Removes the folders of the program's own that runs left in the places
  // when they were killed: only folders of its own name and owner whose
  // process is gone, and only files in them.
  static void remove_left_behind();

  TemporaryFolder(TemporaryFolder&& other) noexcept;
  TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  // The folder as the program's path text, and held open.
  const std::string& path() const { return path_; }
  const std::shared_ptr<const Folder>& folder() const { return folder_; }

  // Writes a new file of that name in the folder, whole or not at all: on any
  // failure nothing of that name is left. A name written before fails. The
  // file as it was written, for a reader to tell whether it is still so.
  std::expected<FileSeen, Failure> write(std::string_view name,
                                         std::span<const std::uint8_t> bytes);

  // Folders of the program's own start so, then the process's number and a
  // "-".
  static constexpr std::string_view kNameStart = "vantrel-fit-";

 private:
  TemporaryFolder(std::string path, std::shared_ptr<const Folder> folder)
      : path_(std::move(path)), folder_(std::move(folder)) {}
  // The places in the order they are tried, the system's own first.
  static std::vector<std::string> places();
  static std::expected<TemporaryFolder, Failure> create_in(const std::string& place);
  static void remove_left_behind_in(const std::string& place);
  void remove();

  std::string path_;
  // Held open while the object lives, which tells a later run's removal of
  // what killed runs left that this one is alive (a lock on Linux, a handle
  // that refuses the folder's removal on Windows).
  std::shared_ptr<const Folder> folder_;
  // What else the system needs to hold it so: on Windows a handle on the
  // folder (as its bits, so that the header needs no <windows.h>); nothing
  // on Linux, where folder_ holds the lock.
  void* hold_ = nullptr;
  std::vector<std::string> written_;
};

}  // namespace platform
