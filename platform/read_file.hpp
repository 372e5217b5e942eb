#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "platform/internal/system_handle.hpp"

namespace platform {

class Folder;
struct NativeAccess;

// What a look at a file shows of it: which file it is on which volume, its
// length, and when its content or its entry last changed (the change time
// on Linux, which no program can set back; the last write on Windows). A
// file that is the same in all four is taken to hold what it held when it was
// seen.
struct FileSeen {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::int64_t changed = 0;
  bool operator==(const FileSeen&) const = default;
};

// A regular file opened for reading by position, closed when the object goes.
// Anything else (a folder, a FIFO, a socket, a device) does not open, and
// opening never waits for a writer. The picture survey opens thousands of
// these, so one costs two system calls to open (the open and the type check,
// which also gives the size) and one per read, and no heap memory.
class ReadFile {
 public:
  static std::optional<ReadFile> open(std::string_view path);
  // The system handle closes itself; every member moves as it is.
  ReadFile(ReadFile&& other) noexcept = default;
  ReadFile& operator=(ReadFile&& other) noexcept = default;
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  ~ReadFile() = default;

  // Reads up to into.size() bytes at offset; fewer at the end, 0 on error.
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into);
  // As read_at, but only from what the system holds in memory already: nothing
  // when the read would wait for the disk. Where the system cannot tell, it
  // reads as read_at does.
  std::optional<std::size_t> read_at_once(std::uint64_t offset, std::span<std::uint8_t> into);
  // Tells the system that these bytes will be read soon, so that it fetches
  // them while the program does other work (posix_fadvise's WILLNEED on
  // Linux; nothing on Windows). Never waits for them.
  void announce(std::uint64_t offset, std::uint64_t length);
  // The size when the file was opened.
  std::uint64_t size() const { return seen_.size; }
  // The file as it was when it was opened.
  const FileSeen& seen() const { return seen_; }
  // Whether it is still so: nobody has written to it, cut it or grown it
  // since, as far as the system can tell.
  bool unchanged() const;

 private:
  friend class Folder;
  // The layer's other files reach the system's handle through it.
  friend struct NativeAccess;
  ReadFile(SystemHandle handle, const FileSeen& seen) : handle_(std::move(handle)), seen_(seen) {}
  // Takes over the handle: a regular file, or nothing (and it is closed).
  static std::optional<ReadFile> regular(SystemHandle handle);
  SystemHandle handle_;
  FileSeen seen_;
};

}  // namespace platform
