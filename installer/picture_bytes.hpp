#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace installer {

// An allocator that leaves elements made without a value as they come, where
// std::allocator zeroes them: a picture's bytes are read straight over them.
template <class T>
struct LeftAsTheyCome : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = LeftAsTheyCome<U>;
  };
  LeftAsTheyCome() = default;
  template <class U>
  explicit(false) LeftAsTheyCome(const LeftAsTheyCome<U>& /*other*/) noexcept {}

  template <class U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    std::construct_at(at, std::forward<Args>(args)...);
  }
};

// A picture's bytes as read from its file, on their way to a worker. Zeroing
// a camera photo's 6 MB before reading them took as long as the read itself.
using PictureBytes = std::vector<std::uint8_t, LeftAsTheyCome<std::uint8_t>>;

}  // namespace installer
