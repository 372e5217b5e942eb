#pragma once

#include <functional>
#include <string>
#include <vector>

#include "installer/picture.hpp"
#include "platform/fs.hpp"

namespace installer {

// The names the copies take in a destination that holds files already, for
// either answer to the question whether the user's files of those names may
// go. A copy whose name a file there has, as Windows compares names, takes
// that file's name and replaces it where the file holds the very bytes of
// the copy (or is the picture itself), so that a second run into the folder
// asks nothing new; where the destination holds those bytes under the
// numbered name an earlier "Keep both" gave them, the copy takes that. A
// name that something other than a file holds (a folder, say) is never
// replaced: the copy takes its first free numbered name.
struct DestinationNames {
  // Each picture's name there, where the user's files of the copies' names
  // are replaced by the copies...
  std::vector<std::string> replacing;
  // ... and where they stay, the copies taking the first numbered names that
  // are free in the destination and among the copies.
  std::vector<std::string> keeping;
  // The destination's names of the files, of other bytes than their copies,
  // that replacing would replace, in the pictures' order.
  std::vector<std::string> replaced;
};

// The names in the destination, held open, of the pictures whose copies take
// own_names among themselves (name_copies). A destination that cannot be listed is taken
// to hold nothing. between_files, where given, is called between one picture
// and the next, so that the program's windows stay alive while files of the
// copies' names are read to compare them.
DestinationNames names_in(const platform::Folder& destination,
                          const std::vector<Picture>& goodfiles,
                          const std::vector<std::string>& own_names,
                          const std::function<void()>& between_files = {});

// Gives each picture the name of its copy, in the pictures' order: once, when
// the destination is settled.
void give_names(std::vector<Picture>& goodfiles, const std::vector<std::string>& names);

}  // namespace installer
