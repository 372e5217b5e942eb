#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

// A whole file in memory, for readers that scan all of it. The file is mapped
// rather than copied, so a large file costs no copy and no heap memory; where
// it cannot be mapped (an empty file, a pipe), it is read into a buffer.
class FileBytes {
 public:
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

}  // namespace platform
