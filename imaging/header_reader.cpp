#include "imaging/header_reader.hpp"

#include <algorithm>
#include <cstring>

namespace imaging {

std::size_t MemorySource::read_at(std::uint64_t offset, std::span<std::uint8_t> into) {
  if (offset >= bytes_.size()) return 0;
  const std::size_t n = std::min(into.size(), static_cast<std::size_t>(bytes_.size() - offset));
  std::memcpy(into.data(), bytes_.data() + offset, n);
  return n;
}

HeaderReader::HeaderReader(ByteSource& source) : source_(source) {
  window_length_ = source_.read_at(0, window_);
  start_length_ = std::min(window_length_, kPrefixSize);
  std::memcpy(prefix_.data(), window_.data(), start_length_);
  at_end_ = window_length_ < window_.size();
}

std::span<const std::uint8_t> HeaderReader::prefix() const {
  return std::span<const std::uint8_t>(prefix_.data(), start_length_);
}

std::expected<std::span<const std::uint8_t>, Error> HeaderReader::bytes(std::uint64_t offset,
                                                                        std::size_t n) {
  if (n > window_.size()) return std::unexpected(Error::malformed);
  if (offset >= window_offset_ && offset - window_offset_ <= window_length_ &&
      window_length_ - (offset - window_offset_) >= n) {
    return std::span<const std::uint8_t>(window_.data() + (offset - window_offset_), n);
  }
  // The range lies beyond what the window holds. If the window already reaches
  // the end of the source, no read can help.
  if (at_end_ && offset >= window_offset_) return std::unexpected(Error::truncated);
  if (offset > UINT64_MAX - n) return std::unexpected(Error::truncated);
  ++extra_reads_;
  window_offset_ = offset;
  window_length_ = source_.read_at(offset, window_);
  at_end_ = window_length_ < window_.size();
  if (window_length_ < n) return std::unexpected(Error::truncated);
  return std::span<const std::uint8_t>(window_.data(), n);
}

std::expected<std::uint8_t, Error> HeaderReader::u8(std::uint64_t offset) {
  const auto b = bytes(offset, 1);
  if (!b) return std::unexpected(b.error());
  return (*b)[0];
}

std::expected<std::uint16_t, Error> HeaderReader::le16(std::uint64_t offset) {
  const auto b = bytes(offset, 2);
  if (!b) return std::unexpected(b.error());
  return static_cast<std::uint16_t>((*b)[0] | ((*b)[1] << 8));
}

std::expected<std::uint32_t, Error> HeaderReader::le32(std::uint64_t offset) {
  const auto b = bytes(offset, 4);
  if (!b) return std::unexpected(b.error());
  return static_cast<std::uint32_t>((*b)[0]) | (static_cast<std::uint32_t>((*b)[1]) << 8) |
         (static_cast<std::uint32_t>((*b)[2]) << 16) | (static_cast<std::uint32_t>((*b)[3]) << 24);
}

std::expected<std::uint16_t, Error> HeaderReader::be16(std::uint64_t offset) {
  const auto b = bytes(offset, 2);
  if (!b) return std::unexpected(b.error());
  return static_cast<std::uint16_t>(((*b)[0] << 8) | (*b)[1]);
}

std::expected<std::uint32_t, Error> HeaderReader::be32(std::uint64_t offset) {
  const auto b = bytes(offset, 4);
  if (!b) return std::unexpected(b.error());
  return (static_cast<std::uint32_t>((*b)[0]) << 24) | (static_cast<std::uint32_t>((*b)[1]) << 16) |
         (static_cast<std::uint32_t>((*b)[2]) << 8) | static_cast<std::uint32_t>((*b)[3]);
}

}  // namespace imaging
