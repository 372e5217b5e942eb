#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/read_file.hpp"

namespace platform {

struct NativeAccess;

// How many files a reader may hold open at once ahead of its reading: wanted,
// or fewer where the process may hold few, so that the rest of the program
// always keeps room for its own files. At least 1.
std::size_t files_open_ahead(std::size_t wanted);

// How many folders a run may hold open at once: wanted, or fewer where the
// process may hold few files (a folder held open takes one where the system
// holds it by a handle). At least 1.
std::size_t folders_held_at_most(std::size_t wanted);

// A folder's entries in listing order, and of them the folders the program
// may look into: folders themselves, never a link to one (nor, on Windows, a
// junction or a hidden or system folder), so that looking into them never
// goes round in a loop.
struct FolderListing {
  std::vector<std::string> names;
  std::vector<std::string> folders;
};

// A folder held open while its entries are examined one by one, so that each
// entry is opened by its name inside the folder rather than by a whole path.
class Folder {
 public:
  static std::optional<Folder> open(std::string_view path);
  // The system handle closes itself.
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

  // As list_folder; nothing when the listing fails part way.
  std::optional<std::vector<std::string>> entries() const;
  // The entries and, of them, the folders to look into; nothing when the
  // listing fails part way.
  std::optional<FolderListing> listing() const;
  // One of the folders its listing gives, opened by its name inside this one;
  // nothing where that name is now a link, or no folder.
  std::optional<Folder> open_folder(std::string_view name) const;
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
  // The layer's other files reach the system's handle through it.
  friend struct NativeAccess;
  // The system's own: the folder as the system holds it, and which folder it
  // is (defined in the system's internal part of the layer).
  struct Native;
  explicit Folder(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace platform
