#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/format.hpp"
#include "platform/fs.hpp"

namespace installer {

// What the run has settled for a picture: the game shows it as it is (kept),
// the survey passed it over (larger than the game shows, or in a form it
// cannot show) and it is to be fitted, or it is the fitted copy of one.
enum class Settled { kept, to_fit, fitted };

// The place of a picture that lies in the source folder itself (or is a
// fitted copy) among the folders inside.
inline constexpr std::size_t kNotInside = static_cast<std::size_t>(-1);

// One picture of a run, the same value from the survey to the copy: the
// opened folder it is in (the source folder, or the folder of fitted copies)
// and its name there, its format and size as its header gives them, and the
// file as the program saw it (which file, how long, when it last changed), so
// that a later step can tell whether it is still what was examined; the
// name its copy takes in the destination, given once, when the destination
// is settled; what the run has settled for it; and which folder inside the
// source it lies in.
struct Picture {
  std::shared_ptr<const platform::Folder> folder;
  std::string name;
  imaging::Format format = imaging::Format::unknown;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  platform::FileSeen seen;
  std::string copy_name;
  Settled settled = Settled::kept;
  // Its folder among the survey's folders inside (PicturesInside::folders);
  // kNotInside for the source's own and for fitted copies.
  std::size_t inside = kNotInside;

  std::uint64_t size() const { return seen.size; }
};

}  // namespace installer
