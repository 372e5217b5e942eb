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
  // The first bytes kept whatever the window holds later: room for the tests
  // of forms that only their start tells (formats/format_table.hpp).
  static constexpr std::size_t kStartSize = 64;

  // Reads the first window of the source.
  explicit HeaderReader(ByteSource& source);

  // The first bytes of the source (kPrefixSize, or fewer if it is shorter),
  // good until the next read beyond the window.
  std::span<const std::uint8_t> prefix() const;
  // The first kStartSize bytes of the source, or fewer if it is shorter,
  // good until the next read beyond the window.
  std::span<const std::uint8_t> start() const;

  // The n bytes at offset (n at most kWindowSize), or truncated. A range in
  // the window (every range of most headers) is answered here, inline, since
  // the survey asks for a few of them from each of thousands of files.
  std::expected<std::span<const std::uint8_t>, Error> bytes(std::uint64_t offset, std::size_t n) {
    if (in_window(offset, n)) {
      return std::span<const std::uint8_t>(window_.data() + (offset - window_offset_), n);
    }
    return bytes_beyond(offset, n);
  }

  std::expected<std::uint8_t, Error> u8(std::uint64_t offset) {
    if (in_window(offset, 1)) return window_[offset - window_offset_];
    const auto b = bytes_beyond(offset, 1);
    if (!b) return std::unexpected(b.error());
    return (*b)[0];
  }
  std::expected<std::uint16_t, Error> le16(std::uint64_t offset) {
    const auto b = bytes(offset, 2);
    if (!b) return std::unexpected(b.error());
    return static_cast<std::uint16_t>((*b)[0] | ((*b)[1] << 8));
  }
  std::expected<std::uint32_t, Error> le32(std::uint64_t offset) {
    const auto b = bytes(offset, 4);
    if (!b) return std::unexpected(b.error());
    return static_cast<std::uint32_t>((*b)[0]) | (static_cast<std::uint32_t>((*b)[1]) << 8) |
           (static_cast<std::uint32_t>((*b)[2]) << 16) |
           (static_cast<std::uint32_t>((*b)[3]) << 24);
  }
  std::expected<std::uint16_t, Error> be16(std::uint64_t offset) {
    const auto b = bytes(offset, 2);
    if (!b) return std::unexpected(b.error());
    return static_cast<std::uint16_t>(((*b)[0] << 8) | (*b)[1]);
  }
  std::expected<std::uint32_t, Error> be32(std::uint64_t offset) {
    const auto b = bytes(offset, 4);
    if (!b) return std::unexpected(b.error());
    return (static_cast<std::uint32_t>((*b)[0]) << 24) |
           (static_cast<std::uint32_t>((*b)[1]) << 16) |
           (static_cast<std::uint32_t>((*b)[2]) << 8) | static_cast<std::uint32_t>((*b)[3]);
  }

  // How many positioned reads beyond the first window were needed (benchmarks
  // and tests look at it).
  std::size_t extra_reads() const { return extra_reads_; }

 private:
  bool in_window(std::uint64_t offset, std::size_t n) const {
    return offset >= window_offset_ && offset - window_offset_ <= window_length_ &&
           window_length_ - (offset - window_offset_) >= n;
  }
  // A range that the window does not hold: read into it, where a read can help.
  std::expected<std::span<const std::uint8_t>, Error> bytes_beyond(std::uint64_t offset,
                                                                   std::size_t n);

  ByteSource& source_;
  std::array<std::uint8_t, kStartSize> start_;
  std::array<std::uint8_t, kWindowSize> window_;
  bool start_in_window_ = true;  // start_ holds them once the window moves on
  std::uint64_t window_offset_ = 0;
  std::size_t window_length_ = 0;
  std::size_t start_length_ = 0;
  bool at_end_ = false;  // the window reaches the end of the source
  std::size_t extra_reads_ = 0;
};

}  // namespace imaging
