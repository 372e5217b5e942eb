#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/format.hpp"
#include "platform/fs.hpp"

namespace installer {

// One picture of a run, the same value from the survey to the copy: the
// opened folder it is in (the source folder, or the folder of fitted copies)
// and its name there, its format and size as its header gives them, and the
// file as the program saw it (which file, how long, when it last changed), so
// that a later step can tell whether it is still what was examined; and the
// name its copy takes in the destination, given once, when the destination
// is settled.
struct Picture {
  std::shared_ptr<const platform::Folder> folder;
  std::string name;
  imaging::Format format = imaging::Format::unknown;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  platform::FileSeen seen;
  std::string copy_name;

  std::uint64_t size() const { return seen.size; }
};

}  // namespace installer
