#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "platform/unique_handle_win32.hpp"
#else
#include "platform/unique_fd_posix.hpp"
#endif

namespace platform {

class CopyTarget;

// Every operation takes the program's path text (see path_text.hpp).

bool exists(std::string_view path);
bool is_folder(std::string_view path);
std::optional<std::uint64_t> file_size(std::string_view path);

// The names of the entries directly inside a folder, in the order the system
// lists them, without "." and "..". Nothing when the folder cannot be listed.
std::optional<std::vector<std::string>> list_folder(std::string_view folder);

// Creates one folder; fails if its parent is missing or it exists already.
bool create_folder(std::string_view path);

enum class CreateResult { created, already_there, failed };
// Creates a folder with all its missing parents. A folder that exists already
// is already_there; a file in the way, a missing drive or refused access fail.
CreateResult create_folders(std::string_view path);

// The whole content of a regular file, or nothing when it cannot be read or
// is larger than largest bytes (a text file of settings is never near that).
inline constexpr std::uint64_t kLargestTextFile = std::uint64_t{64} << 20;
std::optional<std::string> read_file(std::string_view path,
                                     std::uint64_t largest = kLargestTextFile);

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

// The room left for new files on the file system of a folder: what the
// program may still write there, the file system's whole size, and the unit
// it gives files room in (each file takes a whole number of them).
struct Room {
  std::uint64_t available = 0;
  std::uint64_t total = 0;
  std::uint64_t block = 4096;
};
// Nothing when the folder cannot be asked.
std::optional<Room> room_in(std::string_view folder);
// The room where a folder is or will be made: on the file system of the
// nearest folder of the path that exists.
std::optional<Room> room_for(std::string_view path);

// Replaces the content of an existing file in one atomic step, keeping its
// permissions (and, for root, its owner and group): the old content stays
// whole if anything fails. A read-only file is not replaced.
bool rewrite_file(std::string_view path, std::string_view content);

// A regular file opened for reading by position, closed when the object goes.
// Anything else (a folder, a FIFO, a socket, a device) does not open, and
// opening never waits for a writer. The picture survey opens thousands of
// these, so one costs two system calls to open (the open and the type check,
// which also gives the size) and one per read, and no heap memory.
class ReadFile {
 public:
  static std::optional<ReadFile> open(std::string_view path);
  ReadFile(ReadFile&& other) noexcept;
  ReadFile& operator=(ReadFile&& other) noexcept;
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  ~ReadFile();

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
  friend class CopyTarget;
  friend class ReadAhead;
#ifdef _WIN32
  // The file's HANDLE, kept as its bits so that the header needs no <windows.h>.
  ReadFile(void* handle, const FileSeen& seen) : handle_(handle), seen_(seen) {}
  static std::optional<ReadFile> regular(void* handle);
  UniqueHandle handle_;
#else
  ReadFile(int fd, const FileSeen& seen) : fd_(fd), seen_(seen) {}
  static std::optional<ReadFile> regular(int fd);
  UniqueFd fd_;
#endif
  FileSeen seen_;
};

// How many files a reader may hold open at once ahead of its reading: wanted,
// or fewer where the process may hold few, so that the rest of the program
// always keeps room for its own files. At least 1.
std::size_t files_open_ahead(std::size_t wanted);

// A folder held open while its entries are examined one by one, so that each
// entry is opened by its name inside the folder rather than by a whole path.
class Folder {
 public:
  static std::optional<Folder> open(std::string_view path);
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  // As list_folder; nothing when the listing fails part way.
  std::optional<std::vector<std::string>> entries() const;
  // Nothing for an entry that is no regular file; opened, where given, tells
  // whether it opened at all (not when it is missing, or when the process
  // holds as many files as it may).
  std::optional<ReadFile> open_file(std::string_view name, bool* opened = nullptr) const;
  // Tells the system that the entry's content will be read soon, so that it
  // fetches it while the program does other work. Only a regular file is
  // announced; nothing waits.
  void announce(std::string_view name) const;

  // Whether the two are one folder, however their paths were spelt.
  bool same_as(const Folder& other) const;

 private:
  friend class CopyTarget;
  friend class ReadAhead;
  friend class TemporaryFolder;
#ifdef _WIN32
  // Windows opens no file relative to a folder handle, so the folder is kept
  // as its UTF-16 path, ending in a separator, found to be a folder at open.
  explicit Folder(std::wstring path) : path_(std::move(path)) {}
  std::wstring path_;
#else
  Folder(int fd, std::uint64_t device, std::uint64_t inode)
      : fd_(fd), device_(device), inode_(inode) {}
  UniqueFd fd_;
  // The folder's identity, so that a copy can tell its own folder at once.
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
#endif
};

}  // namespace platform
