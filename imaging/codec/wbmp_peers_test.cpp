// The WBMP driver against real peers: files written by ImageMagick and by
// netpbm decode to the pixels of the PBM they came from, and files the driver
// writes are read back by both with the same pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/codec/wbmp.hpp"

namespace imaging::wbmp {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A raw PBM (P4) as ImageMagick and netpbm write it: "P4", blanks, width,
// blanks, height, one blank, then rows of packed bits where a set bit is black.
Image read_pbm(const Bytes& bytes) {
  // Parsing starts behind the two magic bytes, which are checked only after the lambda is defined.
  std::size_t i = 2;
  auto number = [&] {
    // The inner loop stops on the newline that ends a comment, and the ++i below then steps over
    // it like any blank.
    while (i < bytes.size() && (std::isspace(bytes[i]) || bytes[i] == '#')) {
      if (bytes[i] == '#') {
        while (i < bytes.size() && bytes[i] != '\n') ++i;
      }
      ++i;
    }
    std::uint32_t value = 0;
    while (i < bytes.size() && std::isdigit(bytes[i])) value = value * 10 + (bytes[i++] - '0');
    return value;
  };
  EXPECT_TRUE(bytes.size() > 2 && bytes[0] == 'P' && bytes[1] == '4');
  const std::uint32_t width = number();
  const std::uint32_t height = number();
  // Exactly one blank ends the header. Skipping more would eat raster bytes that happen to equal a
  // blank, such as 0x20.
  ++i;
  Image image = Image::blank("1", width, height);
  const std::size_t stride = (width + 7) / 8;
  EXPECT_GE(bytes.size(), i + stride * height);
  // EXPECT_GE does not stop the function, so the bound is tested again here; a short file yields
  // an image left blank instead of a read past the end.
  for (std::uint32_t y = 0; y < height && i + stride * height <= bytes.size(); ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // The leftmost pixel is the top bit: x = 9 is bit 6 of the row's second byte.
      const bool black = (bytes[i + y * stride + x / 8] >> (7 - x % 8)) & 1;
      image.at(x, y) = black ? 0 : 255;
    }
  }
  return image;
}

// Goes through a registry of its own, so that the driver's test, its opening step and the layer's
// load are all exercised.
std::expected<Image, Error> read_wbmp(const fs::path& path) {
  Registry layer;
  layer.add(driver());
  const Bytes bytes = read_bytes(path);
  MemorySource source(bytes);
  auto file = layer.open(source);
  if (!file) return std::unexpected(file.error());
  return load(**file);
}

class WbmpPeersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // getenv gives null when the variable is unset. A fatal failure in SetUp keeps the test body
    // from running without a folder.
    const char* dir = std::getenv("VANTREL_WBMP_PEERS_DIR");
    ASSERT_NE(dir, nullptr) << "the test set-up writes the peers' files";
    folder_ = dir;
    std::ifstream manifest(folder_ / "manifest.txt");
    for (std::string line; std::getline(manifest, line);) {
      // Drops the four characters of the extension: "a.pbm" becomes "a", to which the tests add
      // their own endings.
      if (!line.empty()) names_.push_back(line.substr(0, line.size() - 4));
    }
    // With no names the loops below would run zero times and the tests would pass without checking
    // anything.
    ASSERT_FALSE(names_.empty());
  }
  fs::path folder_;
  std::vector<std::string> names_;
};

TEST_F(WbmpPeersTest, FilesOfImageMagickAndNetpbmDecodeToTheirPbmPixels) {
  for (const auto& name : names_) {
    const Image expected = read_pbm(read_bytes(folder_ / (name + ".pbm")));
    for (const char* peer : {".im.wbmp", ".netpbm.wbmp"}) {
      const auto decoded = read_wbmp(folder_ / (name + peer));
      ASSERT_TRUE(decoded) << name << peer;
      EXPECT_EQ(*decoded, expected) << name << peer;
    }
  }
}

TEST_F(WbmpPeersTest, FilesThisDriverWritesAreReadBackByBoth) {
  const fs::path ours = folder_ / "ours";
  fs::create_directories(ours);
  for (const auto& name : names_) {
    const Image image = read_pbm(read_bytes(folder_ / (name + ".pbm")));
    const fs::path written = ours / (name + ".wbmp");
    VectorSink sink;
    ASSERT_TRUE(_save(image, sink, written.string()));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tools read it.
    std::ofstream(written, std::ios::binary)
        .write(reinterpret_cast<const char*>(sink.bytes().data()),
               static_cast<std::streamsize>(sink.bytes().size()));
    const fs::path by_magick = ours / (name + ".im.pbm");
    const fs::path by_netpbm = ours / (name + ".netpbm.pbm");
    // The "PBM:" prefix names the output format to ImageMagick, whatever the file is called.
    const std::string convert =
        "convert '" + written.string() + "' 'PBM:" + by_magick.string() + "'";
    const std::string wbmptopbm =
        "wbmptopbm '" + written.string() + "' > '" + by_netpbm.string() + "' 2>/dev/null";
    // A non-zero status also covers a tool that is not installed, so a peer that cannot run fails
    // the test.
    ASSERT_EQ(std::system(convert.c_str()), 0) << name;
    ASSERT_EQ(std::system(wbmptopbm.c_str()), 0) << name;
    EXPECT_EQ(read_pbm(read_bytes(by_magick)), image) << name << " read by ImageMagick";
    EXPECT_EQ(read_pbm(read_bytes(by_netpbm)), image) << name << " read by wbmptopbm";
  }
}

}  // namespace
}  // namespace imaging::wbmp
