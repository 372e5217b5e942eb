// What a copy target is on every system: its moves and its end. What it
// holds of the folder, and how it removes the copies waiting for their
// names, are each system's own (copy_target_linux.cpp, copy_target_win32.cpp).
#include "platform/copy_target.hpp"

#include <utility>

namespace platform {

CopyTarget::CopyTarget(NativePtr native) : native_(std::move(native)) {}

// A moved target holds nothing and leaves nothing to remove.
CopyTarget::CopyTarget(CopyTarget&& other) noexcept = default;

CopyTarget& CopyTarget::operator=(CopyTarget&& other) noexcept {
  if (this != &other) {
    if (native_) remove_waiting();
    native_ = std::move(other.native_);
    next_temporary_ = other.next_temporary_;
    named_ = other.named_;
  }
  return *this;
}

CopyTarget::~CopyTarget() {
  if (native_) remove_waiting();
}

}  // namespace platform
