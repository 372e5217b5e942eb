#pragma once

#include <cstdint>
#include <utility>

namespace platform {

// A handle of the system's on an open file (a descriptor on Linux, a HANDLE
// on Windows), kept as its bits so that headers need no system header. It
// closes itself when it goes, and moves but never copies, so that no path of
// the code can leak it or close it twice. What the system gives for none (a
// descriptor of -1, INVALID_HANDLE_VALUE) holds nothing.
class SystemHandle {
 public:
  static constexpr std::intptr_t kNone = -1;

  SystemHandle() = default;
  explicit SystemHandle(std::intptr_t bits) : bits_(bits) {}
  SystemHandle(SystemHandle&& other) noexcept : bits_(std::exchange(other.bits_, kNone)) {}
  SystemHandle& operator=(SystemHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.bits_, kNone));
    return *this;
  }
  SystemHandle(const SystemHandle&) = delete;
  SystemHandle& operator=(const SystemHandle&) = delete;
  ~SystemHandle() { reset(); }

  std::intptr_t bits() const { return bits_; }
  // Closes what it held (as each system's file says) and holds bits instead.
  void reset(std::intptr_t bits = kNone);

 private:
  std::intptr_t bits_ = kNone;
};

}  // namespace platform
