#include "installer/folder_tree.hpp"

#include <algorithm>
#include <utility>

#include "text/ascii.hpp"

namespace installer {
namespace {

struct Walk {
  const ExtensionSet& wanted;
  const std::function<bool(const platform::Folder&)>& passed_over;
  const std::function<void(std::size_t)>& listed;
  FolderTree tree;
  std::size_t inside = 0;  // entries inside listed so far
  std::size_t held = 0;    // folders inside held for their entries
  std::size_t most_held = platform::folders_held_at_most(kMostFoldersHeld);

  // Keeps the wanted entries of the listed folder at that place, then goes
  // into its folders.
  void take(std::uint32_t place, platform::FolderListing listing, std::size_t depth) {
    const bool own = place == 0;
    const std::size_t before = tree.entries.size();
    if (own) {
      tree.entries.reserve(listing.names.size());
      tree.folder_of.reserve(listing.names.size());
    }
    for (std::string& name : listing.names) {
      // Every entry inside counts, wanted or not, so that a tree of folders
      // without pictures (a system's own, under a drive's root) is not listed
      // without end.
      if (!own && inside++ == kMostEntriesInside) {
        tree.more = true;
        return;
      }
      // A name that begins with "." is no picture of the user's, at any
      // level: a phone's deleted (".trashed-...") or unfinished
      // (".pending-...") photos, the resource forks macOS writes ("._...").
      if (name.starts_with('.') || !wanted.holds(name)) continue;
      if (!own && tree.entries.size() == before && held == most_held) {
        tree.more = true;
        return;
      }
      if (!own && tree.entries.size() == before) ++held;
      tree.entries.push_back({tree.folders[place].folder.get(), std::move(name)});
      tree.folder_of.push_back(place);
    }
    if (own) tree.own = tree.entries.size();
    if (depth == kDeepestInside) return;
    if (own && !listing.folders.empty()) {
      // Room for as many entries inside as may be taken, at once: room never
      // written costs no memory, where a list grown entry by entry moves
      // every entry again, into memory new each time, as it doubles.
      tree.entries.reserve(tree.entries.size() + kMostEntriesInside);
      tree.folder_of.reserve(tree.folder_of.size() + kMostEntriesInside);
    }
    for (const std::string& name : listing.folders) {
      if (tree.more) return;
      if (passed_over_by_name(name)) continue;
      auto folder = tree.folders[place].folder->open_folder(name);
      if (!folder) continue;
      if (passed_over(*folder)) continue;
      auto inner = folder->listing();
      if (!inner) continue;
      const auto inner_place = static_cast<std::uint32_t>(tree.folders.size());
      std::string path =
          tree.folders[place].path.empty() ? name : tree.folders[place].path + "/" + name;
      tree.folders.push_back(
          {std::make_shared<const platform::Folder>(std::move(*folder)), std::move(path)});
      if (listed) listed(tree.folders.size() - 1);
      const std::size_t before_inner = tree.entries.size();
      take(inner_place, std::move(*inner), depth + 1);
      // Whether the folder's own entries come first among those after it.
      const bool gave =
          tree.entries.size() > before_inner && tree.folder_of[before_inner] == inner_place;
      if (!gave) tree.folders[inner_place].folder.reset();
    }
  }
};

}  // namespace

bool passed_over_by_name(std::string_view name) {
  return name.starts_with('.') || text::equal_ignoring_ascii_case(name, "@eaDir") ||
         text::equal_ignoring_ascii_case(name, "$RECYCLE.BIN") ||
         text::equal_ignoring_ascii_case(name, "System Volume Information");
}

std::optional<FolderTree> list_tree(std::shared_ptr<const platform::Folder> chosen,
                                    const ExtensionSet& wanted,
                                    const std::function<bool(const platform::Folder&)>& passed_over,
                                    const std::function<void(std::size_t folders)>& listed) {
  auto listing = chosen->listing();
  if (!listing) return std::nullopt;
  Walk walk{wanted, passed_over, listed, {}};
  // Chosen itself, such a folder's own are looked at, and none inside it.
  const bool passed = !listing->folders.empty() && passed_over(*chosen);
  walk.tree.folders.push_back({std::move(chosen), ""});
  walk.take(0, std::move(*listing), passed ? kDeepestInside : 0);
  return std::move(walk.tree);
}

}  // namespace installer
