#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/byte_source.hpp"

namespace imaging {

// One region of the raster, as a reader's opening step reports it: the
// rectangle it covers, where its bytes start, and their raw row layout. The
// pixels are read only when the layer is asked for them.
struct RasterRegion {
  std::string_view layout;
  std::uint32_t x0 = 0;
  std::uint32_t y0 = 0;
  std::uint32_t x1 = 0;
  std::uint32_t y1 = 0;
  std::uint64_t offset = 0;
};

// The reader of a format whose pixels the layer can load: the layer creates it
// over a file positioned at its start and runs its opening step, which learns
// the mode and the size and describes the raster, or refuses the file with a
// message.
class ImageFile {
 public:
  virtual ~ImageFile() = default;
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  std::expected<void, std::string> open() { return _open(); }

  const std::string& mode() const { return mode_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  const std::vector<RasterRegion>& tile() const { return tile_; }
  ByteSource& source() const { return fp_; }

 protected:
  explicit ImageFile(ByteSource& fp) : fp_(fp) {}
  virtual std::expected<void, std::string> _open() = 0;

  ByteSource& fp_;
  std::string mode_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<RasterRegion> tile_;
};

// Where a writer puts its bytes: a file in the program, a buffer in tests.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
};

class VectorSink final : public ByteSink {
 public:
  bool write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace imaging
