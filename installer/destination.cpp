#include "installer/destination.hpp"

#include "installer/texts.hpp"
#include "platform/fs.hpp"
#include "platform/path_text.hpp"

namespace installer {

std::optional<std::string> choose_destination(ui::MainWindow& root) {
  // Made on every pass that gets here, whether or not the user then uses it; a
  // root that cannot be made leaves the chooser to open wherever it can.
  if (!platform::exists(kPictureRoot)) platform::create_folder(kPictureRoot);
  for (;;) {
    root.hide();
    const auto chosen = root.askdir(kPictureRootAsFolder, kDestinationPrompt, true);
    root.show();
    if (!chosen || chosen->empty()) return std::nullopt;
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
  const auto from = platform::Folder::open(source);
  std::optional<platform::Folder> fitted;
  if (!found.fitted_folder.empty()) fitted = platform::Folder::open(found.fitted_folder);
  auto into = platform::CopyTarget::open(destination);
  const auto folder_of = [&](std::size_t i) -> const std::optional<platform::Folder>& {
    return found.is_fitted(i) ? fitted : from;
  };
  for (std::size_t i = 0; i < found.goodfiles.size(); ++i) {
    const auto& folder = folder_of(i);
    // The next picture, so that a cold disk reads it while this one is copied.
    const bool last = i + 1 == found.goodfiles.size();
    const platform::Folder* next = last || !folder_of(i + 1) ? nullptr : &*folder_of(i + 1);
    const std::string_view next_name = next ? found.name_of(i + 1) : std::string_view();
    if (!folder || !into || !into->copy_in(*folder, found.name_of(i), next, next_name)) {
      root.show_error(kCopyTitle, kCopyFailedBefore + found.goodfiles[i] + kCopyFailedAfter);
      return false;
    }
  }
  // The game file will name the folder next, so the copies go on the disk
  // first: a power cut after that cannot leave it naming cut-short pictures.
  if (into && !into->flush()) {
    root.show_error(kCopyTitle, kCopyNotStoredBefore + destination + kCopyNotStoredAfter);
    return false;
  }
  return true;
}

}  // namespace installer
