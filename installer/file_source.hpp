#pragma once

#include "imaging/byte_source.hpp"
#include "platform/fs.hpp"

namespace installer {

// Lets the image layer read an open file without knowing about files.
class FileSource final : public imaging::ByteSource {
 public:
  explicit FileSource(platform::ReadFile& file) : file_(file) {}
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
    return file_.read_at(offset, into);
  }

 private:
  platform::ReadFile& file_;
};

}  // namespace installer
