#include "platform/temporary_folder.hpp"

#include <utility>

namespace platform {

// What both systems share; making, writing and removing are the system's.

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      folder_(std::exchange(other.folder_, {})),
#ifdef _WIN32
      held_(std::exchange(other.held_, nullptr)),
#endif
      written_(std::exchange(other.written_, {})) {
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
    folder_ = std::exchange(other.folder_, {});
#ifdef _WIN32
    held_ = std::exchange(other.held_, nullptr);
#endif
    written_ = std::exchange(other.written_, {});
  }
  return *this;
}

TemporaryFolder::~TemporaryFolder() { remove(); }

}  // namespace platform
