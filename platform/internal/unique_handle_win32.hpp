#pragma once

#include <utility>

namespace platform {

// A Windows handle that closes itself when it goes, and moves but never
// copies. Kept as its bits, so that headers need no <windows.h>; nullptr holds
// nothing.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(void* handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  void* get() const { return handle_; }
  // Closes what it held and holds handle instead.
  void reset(void* handle = nullptr);

 private:
  void* handle_ = nullptr;
};

}  // namespace platform
