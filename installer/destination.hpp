#pragma once

#include <optional>
#include <span>
#include <string>

#include "installer/survey.hpp"
#include "platform/fs.hpp"
#include "ui/port.hpp"

namespace installer {

// Where the copies go, settled once the user has chosen it: its path as the
// user chose it (the text the notices show and the game file comes to list),
// and the folder held open once it is there, which the copy writes into (on
// Linux whatever its path names by then).
struct Destination {
  std::string path;
  std::optional<platform::Folder> folder;
};

// Asks where the pictures go, opening in "c:\ExtraImages" (made first when
// missing) and allowing a folder that does not exist yet. A folder that holds
// files is used only after an explicit "OK". The source folder itself is
// refused, with a notice, when fitted copies would replace its originals.
// Where copies would replace files of the user's there of other bytes, asks
// whether to replace them, keep both (the copies take numbered names) or
// choose again, naming them. Settles each copy's name in the folder chosen,
// and holds the folder where it exists; nothing when the user cancels.
std::optional<Destination> choose_destination(ui::MainWindow& root, SurveyResult& found);

// Makes the destination with all its missing parents, which made then holds,
// and holds the folder it made. On failure tells the user and returns false,
// with nothing made left behind, and the run goes back to the choice of the
// source; a folder that the game cannot reach (on Linux, one on no drive of
// the Wine prefix) is refused the same way, before anything is made.
bool create_destination(ui::MainWindow& root, Destination& destination,
                        platform::MadeFolders& made);

}  // namespace installer
