#pragma once

#include "imaging/byte_source.hpp"
#include "platform/fs.hpp"

namespace installer {

// Lets the image layer read an open file without knowing about files.
//
// A source that may not wait serves only what the system holds in memory: a
// read that would wait for the disk is announced to the system and answered
// with nothing, and the source remembers it, so that its reader can tell "not
// a picture" from "not here yet" and ask again later with a source that waits.
class FileSource final : public imaging::ByteSource {
 public:
  explicit FileSource(platform::ReadFile& file, bool may_wait = true)
      : file_(file), may_wait_(may_wait) {}
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (may_wait_) return file_.read_at(offset, into);
    if (would_wait_) return 0;
    if (const auto n = file_.read_at_once(offset, into)) return *n;
    file_.announce(offset, into.size());
    would_wait_ = true;
    waited_at_start_ = offset == 0;
    return 0;
  }
  bool would_wait() const { return would_wait_; }
  // Whether that read was the first one, so that nothing further into the
  // file is known yet.
  bool waited_at_start() const { return waited_at_start_; }

 private:
  platform::ReadFile& file_;
  bool may_wait_ = true;
  bool would_wait_ = false;
  bool waited_at_start_ = false;
};

}  // namespace installer
