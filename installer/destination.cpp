#include "installer/destination.hpp"

#include "installer/texts.hpp"
#include "platform/fs.hpp"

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
  if (platform::create_folders(destination) != platform::CreateResult::failed) return true;
  root.show_error(kCreateFolderTitle, kCreateFolderFailed);
  return false;
}

bool copy_pictures(ui::MainWindow& root, std::span<const std::string> goodfiles,
                   const std::string& destination) {
  for (const std::string& picture : goodfiles) {
    if (!platform::copy_into_folder(picture, destination)) {
      root.show_error(kCopyTitle, kCopyFailedBefore + picture + kCopyFailedAfter);
      return false;
    }
  }
  return true;
}

}  // namespace installer
