#pragma once

#include <set>
#include <string>
#include <vector>

#include "imaging/format.hpp"
#include "installer/picture.hpp"
#include "installer/survey.hpp"

namespace installer {

// The names the run's pictures have in the folders they are copied from, in
// the lower case the game's Windows compares them in: the pictures shown as
// they are, the copies that keep their sources' names, and each new name as
// it is given.
class CopyNames {
 public:
  CopyNames(const std::vector<Picture>& goodfiles, const std::vector<PictureToFit>& to_fit,
            bool png_shown);

  // A copy in its source's format, under a name the game takes, keeps the
  // name. Any other is named after its source with its own format's
  // extension ("IMG_0001.HEIC" gives "IMG_0001.jpg"); where another picture
  // of the run has that name, the source's whole name goes before the
  // extension ("IMG_0001.HEIC.jpg"), and then a number. Empty when even
  // those are taken.
  std::string name_for(const Picture& source, imaging::Format copy);

 private:
  std::set<std::string> taken_;
};

}  // namespace installer
