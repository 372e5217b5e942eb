#include "platform/temporary_folder.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// What both systems share; making, writing and removing are the system's.

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      folder_(std::exchange(other.folder_, {})),
      hold_(std::exchange(other.hold_, nullptr)),
      written_(std::exchange(other.written_, {})) {}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
    folder_ = std::exchange(other.folder_, {});
    hold_ = std::exchange(other.hold_, nullptr);
    written_ = std::exchange(other.written_, {});
  }
  return *this;
}

TemporaryFolder::~TemporaryFolder() { remove(); }

namespace {

// The path without its last part; empty where nothing is left.
std::string_view parent_of(std::string_view path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const auto cut = path.find_last_of("/\\");
  if (cut == std::string_view::npos) return {};
  // The root itself ("/", "C:\\") is the last parent.
  if (cut == 0 || (cut == 2 && path[1] == ':'))
    return path.size() > cut + 1 ? path.substr(0, cut + 1) : "";
  return path.substr(0, cut);
}

// Whether the place is the folder or lies anywhere below it, however either's
// path is spelt.
bool lies_in(std::string_view place, const Folder& folder) {
  for (std::string_view at = place; !at.empty(); at = parent_of(at)) {
    const auto here = Folder::open(at);
    if (here && here->same_as(folder)) return true;
  }
  return false;
}

}  // namespace

std::string TemporaryFolder::place(const Folder* outside_of) {
  for (const std::string& candidate : places()) {
    if (outside_of == nullptr || !lies_in(candidate, *outside_of)) return candidate;
  }
  return {};
}

std::expected<TemporaryFolder, TemporaryFolder::Failure> TemporaryFolder::create(
    const Folder* outside_of) {
  const std::string chosen = place(outside_of);
  if (chosen.empty()) return std::unexpected(Failure::refused);
  return create_in(chosen);
}

void TemporaryFolder::remove_left_behind() {
  for (const std::string& candidate : places()) remove_left_behind_in(candidate);
}

}  // namespace platform
