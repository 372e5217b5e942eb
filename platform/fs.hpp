#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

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

// Copies a file into a folder under its own name, replacing a file of that
// name. A file copied into its own folder is left as it is.
bool copy_into_folder(std::string_view file, std::string_view folder);

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> read_file(std::string_view path);

// Replaces the content of an existing file in one atomic step, keeping its
// permissions: the old content stays whole if anything fails.
bool rewrite_file(std::string_view path, std::string_view content);

// A file opened for reading by position, closed when the object goes. The
// picture survey opens thousands of these, so it costs one system call to
// open, one per read and one for the size, and no heap memory.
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
  std::optional<std::uint64_t> size() const;

 private:
  friend class Folder;
#ifdef _WIN32
  // The file's HANDLE, kept as its bits so that the header needs no <windows.h>.
  explicit ReadFile(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
#else
  explicit ReadFile(int fd) : fd_(fd) {}
  int fd_ = -1;
#endif
};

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
  std::optional<ReadFile> open_file(std::string_view name) const;

 private:
#ifdef _WIN32
  // Windows opens no file relative to a folder handle, so the folder is kept
  // as its UTF-16 path, ending in a separator, found to be a folder at open.
  explicit Folder(std::wstring path) : path_(std::move(path)) {}
  std::wstring path_;
#else
  explicit Folder(int fd) : fd_(fd) {}
  int fd_ = -1;
#endif
};

}  // namespace platform
