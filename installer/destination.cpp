#include "installer/destination.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/paths.hpp"
#include "installer/copy_names.hpp"
#include "installer/destination_names.hpp"
#include "installer/texts.hpp"
#include "platform/copy_target.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"

namespace installer {

namespace {

// Whether the chosen folder (nothing when it does not exist yet) is the
// source folder itself, or a folder inside it whose pictures are copied,
// however its path is spelt.
bool is_source(const std::optional<platform::Folder>& chosen, const SurveyResult& found) {
  return chosen && found.holds_originals(*chosen);
}

// The room the copies take in a folder on a file system that gives files room
// in blocks of that size. The copies are all there under names of their own
// before they replace any picture, so a picture they replace frees nothing
// first; a picture that is in that folder already takes nothing more.
std::uint64_t room_taken(const SurveyResult& found, const platform::Folder* chosen,
                         std::uint64_t block) {
  std::uint64_t taken = block;  // the folder's own growth
  for (const Picture& picture : found.goodfiles) {
    if (chosen && picture.folder && chosen->same_as(*picture.folder)) continue;
    taken += (picture.size() + block - 1) / block * block;
  }
  return taken;
}

// The notice of a destination without room for the copies, or nothing when
// it has room (or its system cannot say, and the copy then tells).
std::optional<std::string> short_of_room(const std::string& chosen,
                                         const std::optional<platform::Folder>& folder,
                                         const SurveyResult& found) {
  const auto room = platform::room_for(chosen);
  if (!room) return std::nullopt;
  const std::uint64_t taken = room_taken(found, folder ? &*folder : nullptr, room->block);
  if (taken <= room->available) return std::nullopt;
  // In tenths of megabytes of 1,000,000 bytes, as the report counts them:
  // the need rounded up and the room down, so that the two never look alike.
  const std::uint64_t need_tenths = (taken + 99'999) / 100'000;
  const std::uint64_t free_tenths = room->available / 100'000;
  const double need = static_cast<double>(need_tenths) / 10;
  const double free = static_cast<double>(free_tenths) / 10;
  char text[1024];
  std::snprintf(text, sizeof text, kNoRoomInDestination, chosen.c_str(), need, free);
  return text;
}

// A name as the question shows it: one too long for a line of the dialog
// (names may be 255 characters) keeps its start and its end, the extension
// among it, around "...".
std::string as_shown(const std::string& name) {
  constexpr std::size_t kLongest = 60;
  constexpr std::size_t kKept = 28;
  // Where each character starts: a byte that is no UTF-8 continuation.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  if (starts.size() <= kLongest) return name;
  return name.substr(0, starts[kKept]) + "..." + name.substr(starts[starts.size() - kKept]);
}

// The question of the user's files that copies would replace, naming them.
std::string replace_question(const std::string& chosen, const std::vector<std::string>& replaced) {
  std::string names;
  for (std::size_t i = 0; i < replaced.size() && i < kNamesShown; ++i) {
    if (i > 0) names += "\n";
    names += as_shown(replaced[i]);
  }
  if (replaced.size() > kNamesShown) {
    char more[64];
    std::snprintf(more, sizeof more, kMoreNames, replaced.size() - kNamesShown);
    names += "\n";
    names += more;
  }
  std::vector<char> text(chosen.size() + names.size() + 512);
  if (replaced.size() == 1) {
    std::snprintf(text.data(), text.size(), kReplaceQuestionForOne, chosen.c_str(), names.c_str());
  } else {
    std::snprintf(text.data(), text.size(), kReplaceQuestion, replaced.size(), chosen.c_str(),
                  names.c_str());
  }
  return text.data();
}

// The copies' names in the chosen folder: where copies would replace files of
// the user's there, only after the user's answer says which names they take.
// own_names are the names the copies take among themselves. False when the
// user goes back to the chooser.
bool settle_names(ui::MainWindow& root, const std::string& chosen,
                  const std::optional<platform::Folder>& folder,
                  const std::vector<std::string>& own_names, SurveyResult& found) {
  if (!folder) {
    give_names(found.goodfiles, own_names);
    return true;
  }
  const DestinationNames names =
      names_in(*folder, found.goodfiles, own_names, [&root] { root.keep_alive(); });
  if (names.replaced.empty()) {
    give_names(found.goodfiles, names.replacing);
    return true;
  }
  const auto answer =
      root.ask(replace_question(chosen, names.replaced), {kReplace, kKeepBoth, kCancel});
  if (answer == kReplace) {
    give_names(found.goodfiles, names.replacing);
    return true;
  }
  if (answer == kKeepBoth) {
    give_names(found.goodfiles, names.keeping);
    return true;
  }
  return false;
}

}  // namespace

std::optional<Destination> choose_destination(ui::MainWindow& root, SurveyResult& found) {
  // Made on every pass that gets here, whether or not the user then uses it; a
  // root that cannot be made leaves the chooser to open wherever it can.
  if (!platform::exists(game::kPictureRoot)) platform::create_folder(game::kPictureRoot);
  // The same whichever folder is chosen.
  const std::vector<std::string> own_names = name_copies(found.goodfiles);
  for (;;) {
    root.hide();
    auto chosen = root.askdir(game::kPictureRootAsFolder, kDestinationPrompt, true);
    root.show();
    if (!chosen || chosen->empty()) return std::nullopt;
    auto folder = platform::Folder::open(*chosen);
    // Fitted copies keep their pictures' names: in the source folder they
    // would take the place of the originals.
    if (found.has_fitted_copies() && is_source(folder, found)) {
      root.show_error(kCopyTitle, kWouldReplaceOriginals);
      continue;
    }
    // What a killed run (or a pulled stick) left there takes room that is
    // the copies' and is no file of the user's.
    if (folder) platform::CopyTarget::remove_left_behind(*folder);
    // A copy that cannot end would only leave half the pictures behind.
    if (const auto notice = short_of_room(*chosen, folder, found)) {
      root.show_error(kCopyTitle, *notice);
      continue;
    }
    if (folder) {
      const auto entries = folder->entries();
      const bool has_files = entries && std::ranges::any_of(*entries, [](const std::string& name) {
                               return !platform::CopyTarget::is_temporary(name);
                             });
      if (has_files && root.ask(kFolderHasFiles, {kOK, kCancel}) != kOK) {
        continue;
      }
    }
    if (!settle_names(root, *chosen, folder, own_names, found)) continue;
    return Destination{std::move(*chosen), std::move(folder)};
  }
}

bool create_destination(ui::MainWindow& root, Destination& destination,
                        platform::MadeFolders& made) {
  if (platform::game_can_reach(destination.path)) {
    const platform::CreateResult created = platform::create_folders(destination.path, &made);
    if (created != platform::CreateResult::failed) {
      // One held since the choice is the folder there already.
      if (created == platform::CreateResult::created || !destination.folder)
        destination.folder = platform::Folder::open(destination.path);
      return true;
    }
  }
  root.show_error(kCreateFolderTitle, kCreateFolderFailed);
  return false;
}

}  // namespace installer
