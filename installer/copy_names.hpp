#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/pictures.hpp"
#include "imaging/format.hpp"
#include "installer/picture.hpp"
#include "installer/survey.hpp"

namespace installer {

// Names taken in a folder the game reads, as Windows compares them (letter
// case as its file systems ignore it, beyond ASCII).
class TakenNames {
 public:
  // False when a name Windows takes for this one is taken already.
  bool take(std::string_view name);
  bool has(std::string_view name) const;

  // The first of the name's forms that is free, taken: the name made one
  // Windows can hold, else its numbered forms ("IMG_0001 (2).jpg", then (3),
  // ...).
  std::string claim(std::string_view name);
  // As claim, but never the name itself: its first free numbered form.
  std::string claim_numbered(std::string_view name);

 private:
  // claim_numbered for a name Windows holds as it is.
  std::string claim_numbered_held(const std::string& held);

  std::unordered_set<std::string> keys_;
  // For each name numbered, the number its next numbered form starts from:
  // every form below it was taken when it was tried, and a name once taken
  // stays taken, so a folder of many pictures of one name is numbered in
  // linear time rather than trying every number anew for each.
  std::unordered_map<std::string, unsigned> next_number_;
};

// How the fitting step names its copies in the folder of copies: the names
// the run's pictures keep are known before the first copy is named, so that
// a copy in another format never takes one of them.
class CopyNames {
 public:
  // The names kept are those of the pictures kept, and of the pictures to
  // fit whose copies may keep their format.
  CopyNames(const std::vector<Picture>& goodfiles, const game::Rules& rules);

  // A copy in its source's format, under a name the game takes, keeps the
  // name. Any other is named after its source with its own format's
  // extension ("IMG_0001.HEIC" gives "IMG_0001.jpg"); where another picture
  // of the run has that name, the source's whole name goes before the
  // extension ("IMG_0001.HEIC.jpg"), and then a number. Every name is one
  // Windows can hold and is new in the folder of copies.
  std::string name_for(const Picture& source, imaging::Format copy);

 private:
  TakenNames kept_;
  TakenNames written_;
};

// The names the pictures' copies take among themselves, in the pictures'
// order, under one rule: each picture's own name made one Windows can hold,
// or where an earlier picture has that name as Windows compares names, its
// first free numbered form. Names go in listing order, first to the pictures
// whose names Windows holds as they are, then to those made so; numbers last,
// so that none takes a picture's own. The destination step settles the names
// the copies take there from these.
std::vector<std::string> name_copies(const std::vector<Picture>& goodfiles);

}  // namespace installer
