#include "installer/destination.hpp"

#include "installer/texts.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"

namespace installer {

namespace {

// Whether the chosen folder is the source folder itself, however its path is
// spelt.
bool is_source(const std::string& chosen, const SurveyResult& found) {
  const auto folder = platform::Folder::open(chosen);
  return folder && found.source && folder->same_as(*found.source);
}

}  // namespace

std::optional<std::string> choose_destination(ui::MainWindow& root, const SurveyResult& found) {
  // Made on every pass that gets here, whether or not the user then uses it; a
  // root that cannot be made leaves the chooser to open wherever it can.
  if (!platform::exists(kPictureRoot)) platform::create_folder(kPictureRoot);
  for (;;) {
    root.hide();
    const auto chosen = root.askdir(kPictureRootAsFolder, kDestinationPrompt, true);
    root.show();
    if (!chosen || chosen->empty()) return std::nullopt;
    // Fitted copies keep their pictures' names: in the source folder they
    // would take the place of the originals.
    if (found.has_fitted_copies() && is_source(*chosen, found)) {
      root.show_error(kCopyTitle, kWouldReplaceOriginals);
      continue;
    }
    if (platform::exists(*chosen)) {
      const auto entries = platform::list_folder(*chosen);
      if (entries && !entries->empty() && root.ask(kFolderHasFiles, {"OK", "Cancel"}) != "OK") {
        continue;
      }
    }
    return chosen;
  }
}

bool create_destination(ui::MainWindow& root, const std::string& destination) {
  if (platform::game_can_reach(destination) &&
      platform::create_folders(destination) != platform::CreateResult::failed) {
    return true;
  }
  root.show_error(kCreateFolderTitle, kCreateFolderFailed);
  return false;
}

bool copy_pictures(ui::MainWindow& root, std::string_view source, const SurveyResult& found,
                   const std::string& destination) {
  using Copied = platform::CopyTarget::Copied;
  auto into = platform::CopyTarget::open(destination);
  std::size_t left_out = found.changed;
  const auto& pictures = found.goodfiles;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& picture = pictures[i];
    // The next picture, so that a cold disk reads it while this one is copied.
    const Picture* next = i + 1 < pictures.size() ? &pictures[i + 1] : nullptr;
    Copied copied = into
                        ? into->copy_in(*picture.folder, picture.name, picture.seen,
                                        next ? next->folder.get() : nullptr, next ? next->name : "")
                        : Copied::failed;
    if (copied == Copied::changed) {
      // Examined again, as the survey would: copied as it is now while it is
      // a picture within the limits, left out when it is not.
      const auto now = examine_again(picture);
      copied = now && within_limits(*now) ? into->copy_in(*now->folder, now->name, now->seen)
                                          : Copied::changed;
    }
    if (copied == Copied::changed) {
      ++left_out;
      continue;
    }
    if (copied == Copied::failed) {
      root.show_error(kCopyTitle,
                      kCopyFailedBefore + platform::join(source, picture.name) + kCopyFailedAfter);
      return false;
    }
  }
  // The game file will name the folder next, so the copies go on the disk
  // first: a power cut after that cannot leave it naming cut-short pictures.
  if (into && !into->flush()) {
    root.show_error(kCopyTitle, kCopyNotStoredBefore + destination + kCopyNotStoredAfter);
    return false;
  }
  if (left_out > 0)
    root.show_error(kCopyTitle, counted(left_out, kChangedPicture, kChangedPictures));
  return true;
}

}  // namespace installer
