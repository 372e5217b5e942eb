#include "platform/temporary_folder.hpp"

#include <utility>

namespace platform {

// What both systems share; making, writing and removing are the system's.

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), written_(std::exchange(other.written_, {})) {}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
    written_ = std::exchange(other.written_, {});
  }
  return *this;
}

TemporaryFolder::~TemporaryFolder() { remove(); }

}  // namespace platform
