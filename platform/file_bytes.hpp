#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A whole regular file in memory, for readers that scan all of it. The file
// is mapped rather than copied, so a large file costs no copy and no heap
// memory; where it cannot be mapped it is read into a buffer, up to
// kLargestRead bytes. Anything but a regular file (a folder, a FIFO, a device)
// does not open, and opening never waits.
class FileBytes {
 public:
  static constexpr std::size_t kLargestRead = std::size_t{1} << 30;
  static std::optional<FileBytes> open(std::string_view path);
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes();

  std::span<const std::uint8_t> bytes() const;

 private:
  FileBytes() = default;
  void release();

  const std::uint8_t* mapped_ = nullptr;
  std::size_t mapped_size_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// Why FileBytes::open does not open a file, for a person to read: "it is a
// folder", "there is no such file", "permission denied", ...
std::string why_not_opened(std::string_view path);

}  // namespace platform
