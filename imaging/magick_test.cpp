// Real files written by ImageMagick, netpbm and exiftool (made by
// testdata/make_magick_fixtures.sh into the folder named by VANTREL_MAGICK_DIR,
// with a manifest of the sizes ImageMagick itself reads from them): the layer
// must agree with ImageMagick on every one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/picture_layer.hpp"
#include "imaging/testing/bytes.hpp"

namespace imaging {
namespace {

using testing::describe;

// Reads a file where the layer asks, as the program's own file source does, so
// that large fixtures are never loaded whole.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path) : in_(path, std::ios::binary) {}
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max())) return 0;
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    if (!in_) return 0;
    in_.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
    return static_cast<std::size_t>(in_.gcount());
  }

 private:
  std::ifstream in_;
};

struct Entry {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

std::filesystem::path fixture_folder() {
  const char* dir = std::getenv("VANTREL_MAGICK_DIR");
  return dir == nullptr ? std::filesystem::path() : std::filesystem::path(dir);
}

std::vector<Entry> read_manifest() {
  std::vector<Entry> entries;
  std::ifstream in(fixture_folder() / "manifest.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    Entry e;
    fields >> e.name >> e.width >> e.height;
    if (!fields) {
      ADD_FAILURE() << "manifest line not understood: " << line;
      continue;
    }
    entries.push_back(e);
  }
  return entries;
}

class MagickFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(fixture_folder().empty()) << "VANTREL_MAGICK_DIR is not set";
    entries_ = read_manifest();
    ASSERT_FALSE(entries_.empty()) << "no manifest, or an empty one, in " << fixture_folder();
  }
  std::vector<Entry> entries_;
};

TEST_F(MagickFiles, EachIsIdentifiedWithImageMagicksSize) {
  std::map<std::string, int, std::less<>> per_driver;
  for (const Entry& e : entries_) {
    FileSource source(fixture_folder() / e.name);
    const auto got = picture_layer().identify(source);
    ASSERT_TRUE(got) << e.name << ": " << describe(got);
    EXPECT_EQ(got->header.width, e.width) << e.name;
    EXPECT_EQ(got->header.height, e.height) << e.name;
    ++per_driver[std::string(got->driver->name)];
  }
  // A fixture script that quietly wrote less would leave a format untested.
  for (const std::string_view name : {"BMP", "GIF", "JPEG", "PNG", "PPM"}) {
    const auto it = per_driver.find(name);
    EXPECT_GE(it == per_driver.end() ? 0 : it->second, 3) << "too few " << name << " files";
  }
}

// Loads no more than the start of a file: cuts past it are not tried.
std::vector<std::uint8_t> read_start(const std::filesystem::path& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(limit);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

TEST_F(MagickFiles, ACutFileIsRefusedOrGivesTheWholeFilesSize) {
  // A reader that took missing bytes for zeros, or stopped early on a
  // plausible value, would give some cut a size of its own.
  constexpr std::size_t kLimit = 256 * 1024;
  constexpr std::size_t kEveryByteUpTo = 2 * HeaderReader::kWindowSize + 64;
  for (const Entry& e : entries_) {
    const auto path = fixture_folder() / e.name;
    const auto start = read_start(path, kLimit);
    const bool whole = std::filesystem::file_size(path) == start.size();
    FileSource source(path);
    const std::string full = describe(picture_layer().identify(source));
    bool identified = false;
    for (std::size_t n = 0; n <= start.size(); n += n < kEveryByteUpTo ? 1 : 509) {
      const auto got = testing::identify(picture_layer(), std::span(start).first(n));
      if (got) {
        identified = true;
        ASSERT_EQ(describe(got), full) << e.name << " cut at " << n;
      } else {
        ASSERT_FALSE(identified) << e.name << " cut at " << n
                                 << " is refused although a shorter cut was not";
      }
    }
    if (whole) {
      EXPECT_TRUE(identified) << e.name;
    }
  }
}

}  // namespace
}  // namespace imaging
