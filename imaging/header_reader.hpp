#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "imaging/byte_source.hpp"
#include "imaging/error.hpp"

namespace imaging {

// The one bounded reader that every header reader goes through. It holds a
// fixed window of the source's bytes, filled by one read at the start; a
// driver asks for a range by its absolute offset, and only a range that lies
// outside the window costs a further positioned read. A range that runs past
// the end of the source is Error::truncated, never zeros. Nothing here
// allocates, so examining a file costs no heap memory.
class HeaderReader {
 public:
  static constexpr std::size_t kWindowSize = 4096;
  // Drivers look at no more than this to tell their format from the others.
  static constexpr std::size_t kPrefixSize = 16;

  // Reads the first window of the source.
  explicit HeaderReader(ByteSource& source);

  // The first bytes of the source (kPrefixSize, or fewer if it is shorter).
  std::span<const std::uint8_t> prefix() const;

  // The n bytes at offset (n at most kWindowSize), or truncated.
  std::expected<std::span<const std::uint8_t>, Error> bytes(std::uint64_t offset, std::size_t n);

  std::expected<std::uint8_t, Error> u8(std::uint64_t offset);
  std::expected<std::uint16_t, Error> le16(std::uint64_t offset);
  std::expected<std::uint32_t, Error> le32(std::uint64_t offset);
  std::expected<std::uint16_t, Error> be16(std::uint64_t offset);
  std::expected<std::uint32_t, Error> be32(std::uint64_t offset);

  // How many positioned reads beyond the first window were needed (benchmarks
  // and tests look at it).
  std::size_t extra_reads() const { return extra_reads_; }

 private:
  ByteSource& source_;
  std::array<std::uint8_t, kPrefixSize> prefix_{};
  std::array<std::uint8_t, kWindowSize> window_;
  std::uint64_t window_offset_ = 0;
  std::size_t window_length_ = 0;
  std::size_t start_length_ = 0;
  bool at_end_ = false;  // the window reaches the end of the source
  std::size_t extra_reads_ = 0;
};

}  // namespace imaging
