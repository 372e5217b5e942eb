// The JPEG reader against libjpeg-turbo's djpeg on real files: a picture that
// cjpeg writes, then changed the ways damaged files are. Where djpeg passes
// over stray bytes between segments with a warning and shows the picture, the
// reader must accept the file with djpeg's size; where djpeg cannot show it,
// the reader must refuse it. The few files on which the two differ on purpose
// are named as such.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/picture_layer.hpp"
#include "imaging/testing/bytes.hpp"

namespace imaging {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::describe;

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A marker segment of the base file: its marker and where it starts and ends.
struct Segment {
  std::uint8_t marker;
  std::size_t start;
  std::size_t end;
};

// The segments of a file cjpeg wrote, from the one after SOI through SOS: no
// stray bytes, no fill bytes, every segment with a length.
std::vector<Segment> segments_of(const Bytes& b) {
  std::vector<Segment> segments;
  std::size_t at = 2;
  while (at + 4 <= b.size() && b[at] == 0xFF) {
    const std::size_t end = at + 2 + ((std::size_t{b[at + 2]} << 8) | b[at + 3]);
    segments.push_back({b[at + 1], at, end});
    if (b[at + 1] == 0xDA) break;
    at = end;
  }
  return segments;
}

class JpegPeersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "vantrel-jpeg-peers.XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
    // A picture with detail in it, so that its scan is real entropy-coded data.
    constexpr int kWidth = 48;
    constexpr int kHeight = 32;
    std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        ppm += static_cast<char>(x * 5);
        ppm += static_cast<char>(y * 7);
        ppm += static_cast<char>((x * y) & 0xFF);
      }
    }
    std::ofstream(folder_ / "base.ppm", std::ios::binary) << ppm;
    // Not optimised: the Huffman tables are the standard ones, which djpeg
    // also has built in.
    const std::string cjpeg = "cjpeg -quality 90 -outfile " + quoted(folder_ / "base.jpg") + " " +
                              quoted(folder_ / "base.ppm");
    ASSERT_EQ(std::system(cjpeg.c_str()), 0) << "cjpeg (libjpeg-turbo-progs) is missing";
    base_ = read_bytes(folder_ / "base.jpg");
    segments_ = segments_of(base_);
    ASSERT_GE(segments_.size(), 4u);
    ASSERT_EQ(segments_.back().marker, 0xDA) << "cjpeg wrote no scan header where expected";
  }
  void TearDown() override { fs::remove_all(folder_); }

  const Segment& first(std::uint8_t marker) const {
    for (const Segment& s : segments_) {
      if (s.marker == marker) return s;
    }
    ADD_FAILURE() << "no segment " << int{marker};
    return segments_.front();
  }

  fs::path folder_;
  Bytes base_;
  std::vector<Segment> segments_;
};

Bytes inserted(const Bytes& b, std::size_t at, std::string_view what) {
  Bytes out(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(at));
  out.insert(out.end(), what.begin(), what.end());
  out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
  return out;
}

Bytes cut(const Bytes& b, std::size_t n) {
  return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

// What djpeg makes of a file: 0 shown, 2 shown with warnings, 1 refused; and
// the size of the picture it wrote.
struct Djpeg {
  bool shown = false;
  std::string warnings;
  std::string size;  // "48x32", or what refused djpeg's output
};

Djpeg run_djpeg(const fs::path& file) {
  const fs::path out = file.string() + ".ppm";
  const fs::path err = file.string() + ".err";
  const std::string command =
      "djpeg -pnm -outfile " + quoted(out) + " " + quoted(file) + " 2>" + quoted(err);
  const int status = std::system(command.c_str());
  Djpeg result;
  result.shown = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2);
  const Bytes warnings = read_bytes(err);
  result.warnings.assign(warnings.begin(), warnings.end());
  if (result.shown) {
    const Bytes picture = read_bytes(out);
    const auto got = testing::identify(picture_layer(), picture);
    result.size = got ? std::to_string(got->header.width) + "x" + std::to_string(got->header.height)
                      : describe(got);
  }
  return result;
}

TEST_F(JpegPeersTest, StrayBytesAreDecidedAsDjpegDecidesThem) {
  const std::size_t soi_end = 2;
  const Segment& sof = first(0xC0);
  const Segment& dht = first(0xC4);
  const Segment& sos = segments_.back();
  struct Case {
    std::string_view name;
    Bytes file;
    bool stray;  // djpeg must warn of extraneous bytes: the file holds them
  };
  const Case kCases[] = {
      {"as cjpeg wrote it", base_, false},
      {"stray bytes right after SOI", inserted(base_, soi_end, std::string_view("\0\1\2", 3)),
       true},
      {"a zero byte before the frame header", inserted(base_, sof.start, std::string_view("\0", 1)),
       true},
      {"text before a Huffman table", inserted(base_, dht.start, "stray text"), true},
      {"a stuffed zero and a byte before the frame header",
       inserted(base_, sof.start, std::string_view("\xFF\x00\x17", 3)), true},
      {"stray bytes right before the scan header", inserted(base_, sos.start, "\x01\x02\x03"),
       true},
      {"200,000 stray bytes", inserted(base_, sof.start, std::string(200'000, '\0')), true},
      {"fill bytes before the frame header", inserted(base_, sof.start, "\xFF\xFF\xFF"), false},
  };
  for (const Case& c : kCases) {
    const fs::path path = folder_ / "case.jpg";
    write_bytes(path, c.file);
    const Djpeg djpeg = run_djpeg(path);
    ASSERT_TRUE(djpeg.shown) << c.name << ": " << djpeg.warnings;
    EXPECT_EQ(djpeg.warnings.find("extraneous bytes") != std::string::npos, c.stray)
        << c.name << ": " << djpeg.warnings;
    EXPECT_EQ(describe(testing::identify(picture_layer(), c.file)), "JPEG " + djpeg.size) << c.name;
  }
}

TEST_F(JpegPeersTest, AHeaderDjpegCannotShowIsRefusedAndOneItShowsAccepted) {
  const Segment& sof = first(0xC0);
  const Segment& sos = segments_.back();
  Bytes without_tables(base_.begin(), base_.begin() + 2);
  for (const Segment& s : segments_) {
    if (s.marker != 0xC4) {
      without_tables.insert(without_tables.end(),
                            base_.begin() + static_cast<std::ptrdiff_t>(s.start),
                            base_.begin() + static_cast<std::ptrdiff_t>(s.end));
    }
  }
  without_tables.insert(without_tables.end(), base_.begin() + static_cast<std::ptrdiff_t>(sos.end),
                        base_.end());
  const std::string_view frame(reinterpret_cast<const char*>(base_.data()) + sof.start,
                               sof.end - sof.start);
  // An APP1 of length 0, then junk in place of the rest of the file.
  const Bytes zero_length_then_junk =
      inserted(cut(base_, sof.end), sof.end,
               std::string(std::string_view("\xFF\xE1\x00\x00", 4)) + std::string(40, 'A'));
  struct Case {
    std::string_view name;
    Bytes file;
    bool djpeg_shows;
    bool accepted;
  };
  const Case kCases[] = {
      {"ends right after the frame header", cut(base_, sof.end), false, false},
      {"ends right after the scan header", cut(base_, sos.end), true, true},
      {"pixel data cut short", cut(base_, sos.end + (base_.size() - sos.end) / 2), true, true},
      {"no Huffman tables", without_tables, true, true},
      {"a second frame header", inserted(base_, sof.end, frame), false, false},
      {"a zero-length segment and junk after the frame header", zero_length_then_junk, false,
       false},
      // Differences on purpose. djpeg reads the missing last byte of a scan
      // header as the fake end-of-image marker it puts where the file ends,
      // and shows a grey picture; a header cut short is no picture here.
      {"cut inside the scan header", cut(base_, sos.end - 1), true, false},
      // djpeg skips nothing for an application segment whose length is below
      // 2 and reads on; that length is never written by a working encoder.
      {"a zero-length segment before a whole picture",
       inserted(base_, sof.end, std::string_view("\xFF\xE1\x00\x00", 4)), true, false},
  };
  for (const Case& c : kCases) {
    const fs::path path = folder_ / "case.jpg";
    write_bytes(path, c.file);
    const Djpeg djpeg = run_djpeg(path);
    EXPECT_EQ(djpeg.shown, c.djpeg_shows) << c.name << ": " << djpeg.warnings;
    const auto ours = testing::identify(picture_layer(), c.file);
    EXPECT_EQ(ours.has_value(), c.accepted) << c.name << ": " << describe(ours);
    if (ours && djpeg.shown) {
      EXPECT_EQ(describe(ours), "JPEG " + djpeg.size) << c.name;
    }
  }
}

}  // namespace
}  // namespace imaging
