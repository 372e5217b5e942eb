// The picture layer as the survey sees it: whole files in, a format and a size
// or a refusal out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/picture_layer.hpp"
#include "imaging/testing/bytes.hpp"
#include "imaging/testing/fixtures.hpp"

namespace imaging {
namespace {

using namespace imaging::testing;  // NOLINT(google-build-using-namespace): test helpers
using namespace std::string_view_literals;

std::string expected_identity(const Fixture& f) {
  return std::string(f.driver) + " " + std::to_string(f.size.width) + "x" +
         std::to_string(f.size.height);
}

TEST(PictureLayer, EachFixtureIsClaimedByItsOwnDriverAlone) {
  // The order of the drivers must not matter, so no two may accept a file.
  for (const Fixture& f : valid_fixtures()) {
    std::vector<std::string_view> accepting;
    MemorySource source(f.bytes);
    HeaderReader reader(source);
    for (const HeaderDriver* d : picture_layer().drivers()) {
      if (d->accept(reader.prefix())) accepting.push_back(d->name);
    }
    EXPECT_EQ(accepting, std::vector<std::string_view>{f.driver}) << f.name;
    EXPECT_EQ(describe(identify(picture_layer(), f.bytes)), expected_identity(f)) << f.name;
  }
}

TEST(PictureLayer, LoadsExactlyTheFiveFormats) {
  std::vector<std::string_view> names;
  std::vector<Format> formats;
  for (const HeaderDriver* d : picture_layer().drivers()) {
    names.push_back(d->name);
    formats.push_back(d->format);
  }
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string_view>{"BMP", "GIF", "JPEG", "PNG", "PPM"}));
  // Each carries a format of its own, which the run goes by.
  std::ranges::sort(formats);
  EXPECT_EQ(formats, (std::vector<Format>{Format::bmp, Format::gif, Format::jpeg, Format::netpbm,
                                          Format::png}));
}

TEST(PictureLayer, EveryCutInsideTheHeaderIsRefusedAsTruncated) {
  for (const Fixture& f : valid_fixtures()) {
    ASSERT_LE(f.needed, f.bytes.size()) << f.name;
    for (std::size_t n = 0; n < f.needed; ++n) {
      const auto got = identify(picture_layer(), std::span(f.bytes).first(n));
      ASSERT_FALSE(got) << f.name << " cut at " << n << ": " << describe(got);
      // Once the driver has seen its magic, a cut file must say so rather
      // than pass for a damaged one.
      if (n >= f.magic) {
        EXPECT_EQ(describe(got.error()), "truncated") << f.name << " cut at " << n;
      }
    }
  }
}

TEST(PictureLayer, AHeaderWithItsPixelDataCutShortIsAccepted) {
  for (const Fixture& f : valid_fixtures()) {
    for (std::size_t n = f.needed; n <= f.bytes.size(); ++n) {
      EXPECT_EQ(describe(identify(picture_layer(), std::span(f.bytes).first(n))),
                expected_identity(f))
          << f.name << " cut at " << n;
    }
  }
}

TEST(PictureLayer, EmptyInputIsRefused) { EXPECT_FALSE(identify(picture_layer(), {})); }

struct Foreign {
  std::string_view name;
  std::string_view bytes;
};

// Files a picture folder also holds. Several begin with a byte or two that one
// of the five formats begins with.
constexpr Foreign kForeign[] = {
    {"text", "Holiday 2019, the pictures to keep.\nAsk before deleting.\n"sv},
    {"text that starts like a bitmap", "BMW 320i, service invoice of May 2019\n"sv},
    {"UTF-16 text", "\xFF\xFEH\0o\0l\0i\0d\0a\0y\0"sv},
    {"WBMP", "\x00\x00\x05\x02\xFF\x00\xFF\x00\xFF\x00"sv},
    {"TIFF, Intel order", "II*\0\x08\0\0\0\0\0\0\0\0\0\0\0"sv},
    {"TIFF, Motorola order", "MM\0*\0\0\0\x08\0\0\0\0\0\0\0\0"sv},
    {"Windows icon", "\0\0\x01\0\x01\0\x10\x10\0\0\x01\0\x20\0\0\0"sv},
    {"WebP", "RIFF\x24\0\0\0WEBPVP8 \x18\0\0\0"sv},
    {"plain PBM", "P1\n2 2\n0 1\n1 0\n"sv},
    {"plain PGM", "P2\n2 2\n255\n0 1 2 3\n"sv},
    {"plain PPM", "P3\n1 1\n255\n0 0 0\n"sv},
    {"PAM", "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\nENDHDR\n"sv},
    {"OS/2 bitmap array", "BA\x1C\0\0\0\0\0\0\0\0\0\0\0\0\0"sv},
    {"PDF", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"sv},
    {"ZIP", "PK\x03\x04\x14\0\0\0\x08\0"sv},
    {"a lone B", "B"sv},
    {"a lone P", "P"sv},
    {"GIF without its version", "GIF8"sv},
};

TEST(PictureLayer, OtherFilesAreRefused) {
  for (const Foreign& f : kForeign) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(f.bytes.data()), f.bytes.size());
    const auto got = identify(picture_layer(), bytes);
    EXPECT_FALSE(got) << f.name << ": " << describe(got);
  }
}

TEST(PictureLayer, AZeroSizeIdentifiesNothing) {
  std::vector<std::pair<std::string_view, Bytes>> files;
  files.emplace_back("BMP zero width", bitmap(40, 0, 600));
  files.emplace_back("BMP zero height", bitmap(12, 640, 0));
  files.emplace_back("GIF zero height", gif("GIF89a", 320, 0));
  files.emplace_back("JPEG height left to a later DNL segment", jpeg(0xC0, 640, 0));
  files.emplace_back("PPM zero width", pnm("P6\n0 480\n255\n"));
  Bytes png;
  png_signature(png);
  png_ihdr(png, 0, 480);
  png_idat_and_end(png);
  files.emplace_back("PNG zero width", std::move(png));
  for (const auto& [name, file] : files) {
    const auto got = identify(picture_layer(), file.view());
    EXPECT_FALSE(got) << name << ": " << describe(got);
  }
}

// --- the table's rules, on drivers that accept anything ---------------------

bool accept_any(std::span<const std::uint8_t>) { return true; }
bool accept_none(std::span<const std::uint8_t>) { return false; }
Result ten_by_ten(HeaderReader&) { return ImageHeader{10, 10}; }
Result zero_width(HeaderReader&) { return ImageHeader{0, 10}; }
Result cut_short(HeaderReader&) { return std::unexpected(Error::truncated); }
// Moves the shared reader's window far away before it gives up.
Result reads_far_then_refuses(HeaderReader& reader) {
  (void)reader.bytes(100'000, 16);
  return std::unexpected(Error::malformed);
}
// Its size is the file's first byte, read after another driver moved the window.
Result first_byte_wide(HeaderReader& reader) {
  const auto b = reader.u8(0);
  if (!b) return std::unexpected(b.error());
  return ImageHeader{*b, 1};
}

constexpr HeaderDriver kNever{"never", accept_none, ten_by_ten};
constexpr HeaderDriver kTen{"ten", accept_any, ten_by_ten};
constexpr HeaderDriver kZero{"zero", accept_any, zero_width};
constexpr HeaderDriver kCut{"cut", accept_any, cut_short};
constexpr HeaderDriver kFar{"far", accept_any, reads_far_then_refuses};
constexpr HeaderDriver kFirst{"first", accept_any, first_byte_wide};

struct RegistryCase {
  std::string_view name;
  std::array<const HeaderDriver*, 3> drivers;  // nullptr for none
  std::string_view want;
};

constexpr RegistryCase kRegistryCases[] = {
    {"a failed test passes the file on", {&kNever, &kTen, nullptr}, "ten 10x10"},
    {"a refused header passes the file on", {&kCut, &kTen, nullptr}, "ten 10x10"},
    {"a zero size passes the file on", {&kZero, &kTen, nullptr}, "ten 10x10"},
    {"the first that gives a size wins", {&kTen, &kFirst, nullptr}, "ten 10x10"},
    {"the last refusal is the answer", {&kZero, &kCut, nullptr}, "truncated"},
    {"a zero size is a malformed file", {&kCut, &kZero, nullptr}, "malformed"},
    {"no test passed", {&kNever, nullptr, nullptr}, "unrecognised"},
    {"a later driver reads the start after an earlier one read far",
     {&kFar, &kFirst, nullptr},
     "first 66x1"},
};

TEST(HeaderDrivers, TriesTheDriversInOrderUntilOneGivesASize) {
  // 5000 bytes, so that the far read has a window to move and the first byte
  // ('B', 66) is no longer in it.
  Bytes file;
  file.text("BM").fill(4998, 0x77);
  for (const RegistryCase& c : kRegistryCases) {
    HeaderDrivers table;
    for (const HeaderDriver* d : c.drivers) {
      if (d != nullptr) table.add(*d);
    }
    EXPECT_EQ(describe(identify(table, file.view())), c.want) << c.name;
  }
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder's README.md table: each file's name and the reason it is refused
// for, from rows like "| `name` | truncated | what is wrong |".
std::map<std::string, std::string, std::less<>> read_reasons(const std::filesystem::path& table) {
  std::map<std::string, std::string, std::less<>> reasons;
  std::ifstream in(table);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("| `")) continue;
    const std::size_t name_end = line.find('`', 3);
    const std::size_t reason_start = line.find('|', name_end);
    const std::size_t reason_end = line.find('|', reason_start + 1);
    if (name_end == std::string::npos || reason_end == std::string::npos) {
      ADD_FAILURE() << "row not understood: " << line;
      continue;
    }
    std::string reason = line.substr(reason_start + 1, reason_end - reason_start - 1);
    std::erase(reason, ' ');
    reasons.emplace(line.substr(3, name_end - 3), reason);
  }
  return reasons;
}

TEST(PictureLayer, EveryFileInTheMalformedFolderIsRefusedForItsReason) {
  // A reader that called a cut file malformed, or a damaged one cut, would
  // tell the fault wrongly, and one that accepted a file would not refuse it.
  const std::filesystem::path folder = VANTREL_MALFORMED_DIR;
  const auto reasons = read_reasons(folder / "README.md");
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    ++seen;
    const std::string name = entry.path().filename().string();
    const auto reason = reasons.find(name);
    if (reason == reasons.end()) {
      ADD_FAILURE() << name << " has no row in the folder's README.md";
      continue;
    }
    const auto bytes = read_file(entry.path());
    EXPECT_EQ(describe(identify(picture_layer(), bytes)), reason->second) << name;
  }
  EXPECT_EQ(seen, reasons.size()) << "a row of README.md names no file in " << folder;
  EXPECT_GE(seen, 20u) << "the folder " << folder << " lost its files";
}

}  // namespace
}  // namespace imaging
