#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace imaging {

// Where a picture's bytes come from: an open file in the program, a buffer in
// tests and fuzzing. The image layer never learns a file's name.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Copies up to into.size() bytes starting at offset and returns how many it
  // copied: fewer only where the source ends (or cannot be read) sooner.
  virtual std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) = 0;
};

// A source over bytes already in memory; it does not own them.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace imaging
