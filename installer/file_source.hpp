#pragma once

#include <span>

#include "imaging/byte_source.hpp"
#include "platform/entries_in_order.hpp"
#include "platform/fs.hpp"

namespace installer {

// Lets the image layer read an open file without knowing about files.
//
// The file's first bytes may have been read ahead already; a read that lies
// within them is served from them.
//
// A source that may not wait serves only what the system holds in memory: a
// read that would wait for the disk is answered with nothing, and the source
// remembers it, so that its reader can tell "not a picture" from "not here
// yet", ask the system for those bytes, and look again once they are there.
// One that may wait beyond the first bytes is such a source for the read at
// the start of the file alone.
class FileSource final : public imaging::ByteSource {
 public:
  explicit FileSource(platform::ReadFile& file, platform::Wait wait = platform::Wait::always,
                      std::span<const std::uint8_t> first = {})
      : file_(file), wait_(wait), first_(first) {}
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
    // The first bytes serve a read inside them, and any read when they hold
    // the whole file.
    if (offset + into.size() <= first_.size() || first_.size() >= file_.size()) {
      return imaging::MemorySource(first_).read_at(offset, into);
    }
    if (wait_ == platform::Wait::always ||
        (wait_ == platform::Wait::beyond_first_bytes && offset > 0))
      return file_.read_at(offset, into);
    if (would_wait_) return 0;
    if (const auto n = file_.read_at_once(offset, into)) return *n;
    would_wait_ = true;
    waited_offset_ = offset;
    waited_length_ = into.size();
    return 0;
  }
  bool would_wait() const { return would_wait_; }
  // The read that would have waited.
  std::uint64_t waited_offset() const { return waited_offset_; }
  std::size_t waited_length() const { return waited_length_; }

 private:
  platform::ReadFile& file_;
  platform::Wait wait_ = platform::Wait::always;
  bool would_wait_ = false;
  std::uint64_t waited_offset_ = 0;
  std::size_t waited_length_ = 0;
  std::span<const std::uint8_t> first_;
};

}  // namespace installer
