/*
 * Puts the two fixed folders first, then those the definition file lists, if its text can be read.
 */
#include "game/paths.hpp"

#include <utility>

#include "game/gamedef.hpp"
#include "platform/fs.hpp"

namespace game {

std::vector<std::string> picture_folders() {
  std::vector<std::string> folders{kPictureRoot, kSuiteFolder};
  if (const auto text = platform::read_file(kDefinitionFile)) {
    auto listed = listed_folders(*text);
    // Without the test, resize would pad a shorter list with empty paths.
    if (listed.size() > kMostListedFolders) listed.resize(kMostListedFolders);
    for (std::string& folder : listed) folders.push_back(std::move(folder));
  }
  return folders;
}

}  // namespace game
