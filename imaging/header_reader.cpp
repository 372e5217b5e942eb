#include "imaging/header_reader.hpp"

#include <algorithm>
#include <cstring>

namespace imaging {

std::size_t MemorySource::read_at(std::uint64_t offset, std::span<std::uint8_t> into) {
  if (offset >= bytes_.size()) return 0;
  // The check above keeps this subtraction from wrapping: 100 bytes at offset 90 leave at most 10
  // to copy.
  const std::size_t n = std::min(into.size(), static_cast<std::size_t>(bytes_.size() - offset));
  std::memcpy(into.data(), bytes_.data() + offset, n);
  return n;
}

HeaderReader::HeaderReader(ByteSource& source) : source_(source) {
  window_length_ = source_.read_at(0, window_);
  start_length_ = std::min(window_length_, kStartSize);
  at_end_ = window_length_ < window_.size();
}

std::span<const std::uint8_t> HeaderReader::prefix() const {
  return start().first(std::min(start_length_, kPrefixSize));
}

std::span<const std::uint8_t> HeaderReader::start() const {
  return std::span<const std::uint8_t>(start_in_window_ ? window_.data() : start_.data(),
                                       start_length_);
}

std::expected<std::span<const std::uint8_t>, Error> HeaderReader::bytes_beyond(std::uint64_t offset,
                                                                               std::size_t n) {
  if (n > window_.size()) return std::unexpected(Error::malformed);
  // The range lies beyond what the window holds. If the window already reaches
  // the end of the source, no read can help.
  if (at_end_ && offset >= window_offset_) return std::unexpected(Error::truncated);
  if (offset > UINT64_MAX - n) return std::unexpected(Error::truncated);
  ++extra_reads_;
  // The first bytes are kept apart only once the window leaves them: most
  // headers lie within it.
  if (start_in_window_) {
    std::memcpy(start_.data(), window_.data(), start_length_);
    start_in_window_ = false;
  }
  window_offset_ = offset;
  window_length_ = source_.read_at(offset, window_);
  at_end_ = window_length_ < window_.size();
  if (window_length_ < n) return std::unexpected(Error::truncated);
  return std::span<const std::uint8_t>(window_.data(), n);
}

}  // namespace imaging
