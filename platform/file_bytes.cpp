/*
 * Moves and reads a file's bytes whichever way they are held, mapped or buffered; a mapping has
 * one owner, which releases it.
 */
#include "platform/file_bytes.hpp"

#include <utility>

// What does not depend on how the system maps a file.
namespace platform {

FileBytes::FileBytes(FileBytes&& other) noexcept
    : mapped_(std::exchange(other.mapped_, nullptr)),
      mapped_size_(std::exchange(other.mapped_size_, 0)),
      buffer_(std::move(other.buffer_)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  // Without this check, a self-move would unmap the bytes it is about to keep.
  if (this != &other) {
    release();
    mapped_ = std::exchange(other.mapped_, nullptr);
    mapped_size_ = std::exchange(other.mapped_size_, 0);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

FileBytes::~FileBytes() { release(); }

std::span<const std::uint8_t> FileBytes::bytes() const {
  if (mapped_ != nullptr) return {mapped_, mapped_size_};
  return buffer_;
}

}  // namespace platform
