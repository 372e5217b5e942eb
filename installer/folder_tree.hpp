#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "installer/extension_set.hpp"
#include "platform/entries_in_order.hpp"
#include "platform/folder.hpp"

namespace installer {

// How many levels below the chosen folder the survey looks into, and how many
// entries of the folders there it looks at at most, pictures or not.
inline constexpr std::size_t kDeepestInside = 4;
inline constexpr std::size_t kMostEntriesInside = 100'000;
// How many folders inside with entries are held open for the run at most (a
// quarter of the files the process may open, where that is fewer).
inline constexpr std::size_t kMostFoldersHeld = 1000;

// A folder the survey looks into, held open, with its path from the chosen
// folder: "" for the chosen folder itself, "DCIM/100APPLE" below it.
struct LookedInto {
  std::shared_ptr<const platform::Folder> folder;
  std::string path;
};

// The entries the survey examines, in the order it examines them: the chosen
// folder's own first, in listing order, then those of the folders inside it,
// depth first, each folder's entries before the folders inside it.
struct FolderTree {
  // The chosen folder first; a folder that gave no entries is not held.
  std::vector<LookedInto> folders;
  std::vector<platform::FolderEntry> entries;
  // For each entry, its folder's place in folders.
  std::vector<std::uint32_t> folder_of;
  // How many of the entries are the chosen folder's own.
  std::size_t own = 0;
  // Whether entries inside were left unlisted at a bound.
  bool more = false;
};

// Whether a folder holds no pictures of the user's by its name: hidden
// (".thumbnails", ".trashed-..."), a NAS's index ("@eaDir"), a recycle bin,
// a volume's records.
bool passed_over_by_name(std::string_view name);

// Lists the chosen folder and the folders inside it, down to kDeepestInside
// levels, keeping the entries whose names the wanted extensions hold, of at
// most kMostEntriesInside entries inside (wanted or not), in at most
// kMostFoldersHeld folders (a folder without entries wanted is let go once
// listed); folders for which passed_over is true are not looked into, nor
// are links and junctions (the listing gives none); where the chosen folder
// is such a folder, only its own entries are kept. listed is called after
// each folder inside is listed, with how many folders are listed so far.
// Nothing when the chosen folder cannot be listed; a folder inside that
// cannot be is passed over.
std::optional<FolderTree> list_tree(std::shared_ptr<const platform::Folder> chosen,
                                    const ExtensionSet& wanted,
                                    const std::function<bool(const platform::Folder&)>& passed_over,
                                    const std::function<void(std::size_t folders)>& listed);

}  // namespace installer
