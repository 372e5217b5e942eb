#include "imaging/header_reader.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/testing/bytes.hpp"

namespace imaging {
namespace {

using testing::describe;

constexpr std::size_t kWindow = HeaderReader::kWindowSize;

// Every byte differs from its neighbours, so a range read from the wrong
// offset, or filled with zeros, cannot pass for the right one.
std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = static_cast<std::uint8_t>((i * 7 + i / 251 + 1) & 0xFF);
  return v;
}

// Counts the reads the header reader makes, to check the cost of a range.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(std::span<const std::uint8_t> bytes) : inner_(bytes) {}
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> into) override {
    ++reads;
    return inner_.read_at(offset, into);
  }
  std::size_t reads = 0;

 private:
  MemorySource inner_;
};

std::vector<std::uint8_t> copy(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& v, std::size_t at, std::size_t n) {
  return {v.begin() + static_cast<std::ptrdiff_t>(at),
          v.begin() + static_cast<std::ptrdiff_t>(at + n)};
}

TEST(HeaderReader, RangesInsideTheFirstWindowCostNoFurtherRead) {
  const auto file = pattern(3 * kWindow);
  CountingSource source(file);
  HeaderReader reader(source);
  struct Range {
    std::uint64_t offset;
    std::size_t n;
  };
  static constexpr Range kRanges[] = {
      {0, 1}, {0, 16}, {100, 200}, {kWindow - 1, 1}, {kWindow - 16, 16}, {0, kWindow}};
  for (const Range& r : kRanges) {
    const auto got = reader.bytes(r.offset, r.n);
    ASSERT_TRUE(got) << "offset " << r.offset << " n " << r.n << ": " << describe(got.error());
    EXPECT_EQ(copy(*got), slice(file, r.offset, r.n)) << "offset " << r.offset << " n " << r.n;
  }
  EXPECT_EQ(reader.extra_reads(), 0u);
  EXPECT_EQ(source.reads, 1u);
}

TEST(HeaderReader, IntegersAreReadWithTheirOwnByteOrder) {
  // 01 02 03 04 at offset 10: the four readers must each give a distinct value.
  testing::Bytes b;
  b.fill(10, 0xEE).u8(0x01).u8(0x02).u8(0x03).u8(0x04).fill(10, 0xEE);
  MemorySource source(b.view());
  HeaderReader reader(source);
  EXPECT_EQ(reader.u8(10).value_or(0), 0x01u);
  EXPECT_EQ(reader.le16(10).value_or(0), 0x0201u);
  EXPECT_EQ(reader.be16(10).value_or(0), 0x0102u);
  EXPECT_EQ(reader.le32(10).value_or(0), 0x04030201u);
  EXPECT_EQ(reader.be32(10).value_or(0), 0x01020304u);
  // The same values where the integer straddles the end of the first window.
  testing::Bytes far;
  far.fill(kWindow - 2, 0xEE).u8(0x01).u8(0x02).u8(0x03).u8(0x04).fill(10, 0xEE);
  MemorySource far_source(far.view());
  HeaderReader far_reader(far_source);
  EXPECT_EQ(far_reader.le32(kWindow - 2).value_or(0), 0x04030201u);
  EXPECT_EQ(far_reader.be32(kWindow - 2).value_or(0), 0x01020304u);
}

TEST(HeaderReader, ARangeBeyondTheWindowCostsExactlyOneRead) {
  const auto file = pattern(10 * kWindow);
  CountingSource source(file);
  HeaderReader reader(source);

  // Straddling the first window's end.
  auto got = reader.bytes(kWindow - 8, 16);
  ASSERT_TRUE(got);
  EXPECT_EQ(copy(*got), slice(file, kWindow - 8, 16));
  EXPECT_EQ(reader.extra_reads(), 1u);

  // Far beyond, then inside what that read brought in: one more read in all.
  got = reader.bytes(7 * kWindow + 5, 100);
  ASSERT_TRUE(got);
  EXPECT_EQ(copy(*got), slice(file, 7 * kWindow + 5, 100));
  got = reader.bytes(7 * kWindow + 200, 300);
  ASSERT_TRUE(got);
  EXPECT_EQ(copy(*got), slice(file, 7 * kWindow + 200, 300));
  EXPECT_EQ(reader.extra_reads(), 2u);

  // Back before the moved window: the early bytes must come back right, not
  // from the window that now holds a later part of the file.
  got = reader.bytes(20, 8);
  ASSERT_TRUE(got);
  EXPECT_EQ(copy(*got), slice(file, 20, 8));
  EXPECT_EQ(reader.extra_reads(), 3u);
  EXPECT_EQ(source.reads, 1 + reader.extra_reads());

  // A whole window's worth at an arbitrary offset is still one read.
  got = reader.bytes(3 * kWindow + 1, kWindow);
  ASSERT_TRUE(got);
  EXPECT_EQ(copy(*got), slice(file, 3 * kWindow + 1, kWindow));
  EXPECT_EQ(reader.extra_reads(), 4u);
}

TEST(HeaderReader, ARangeLongerThanTheWindowIsRefused) {
  const auto file = pattern(3 * kWindow);
  MemorySource source(file);
  HeaderReader reader(source);
  EXPECT_FALSE(reader.bytes(0, kWindow + 1));
}

TEST(HeaderReader, ARangePastTheEndIsTruncatedNotPadded) {
  struct Case {
    std::size_t file_size;
    std::uint64_t offset;
    std::size_t n;
  };
  // Short files whose first window holds all of them, files longer than a
  // window, and one exactly a window long (where the first read cannot tell
  // that the file ends there).
  static constexpr Case kCases[] = {
      {100, 90, 20},    {100, 99, 2},          {100, 100, 1},
      {100, 5000, 4},   {kWindow, kWindow, 1}, {kWindow, kWindow - 1, 2},
      {5000, 4990, 20}, {5000, 5000, 1},       {5000, 9000, 16},
  };
  for (const Case& c : kCases) {
    const auto file = pattern(c.file_size);
    MemorySource source(file);
    HeaderReader reader(source);
    const auto got = reader.bytes(c.offset, c.n);
    ASSERT_FALSE(got) << "file " << c.file_size << " offset " << c.offset << " n " << c.n;
    EXPECT_EQ(got.error(), Error::truncated) << "file " << c.file_size << " offset " << c.offset;
    // The last bytes that are there are still readable afterwards.
    const auto last = reader.u8(c.file_size - 1);
    ASSERT_TRUE(last) << "file " << c.file_size;
    EXPECT_EQ(*last, file.back());
  }
  // The integer readers go through the same check.
  const auto file = pattern(100);
  MemorySource source(file);
  HeaderReader reader(source);
  EXPECT_FALSE(reader.le32(98));
  EXPECT_FALSE(reader.be16(99));
  EXPECT_TRUE(reader.be16(98));
}

TEST(HeaderReader, AShortFileCostsNoReadAfterTheFirst) {
  // The first read saw the end, so a range beyond it is settled without asking
  // the source again.
  const auto file = pattern(300);
  CountingSource source(file);
  HeaderReader reader(source);
  EXPECT_FALSE(reader.bytes(250, 100));
  EXPECT_FALSE(reader.bytes(1'000'000, 1));
  EXPECT_EQ(source.reads, 1u);
}

TEST(HeaderReader, PrefixIsTheFilesStartEvenAfterTheWindowMoved) {
  const auto file = pattern(5 * kWindow);
  MemorySource source(file);
  HeaderReader reader(source);
  ASSERT_TRUE(reader.bytes(4 * kWindow, 64));
  ASSERT_EQ(reader.extra_reads(), 1u);
  EXPECT_EQ(copy(reader.prefix()), slice(file, 0, HeaderReader::kPrefixSize));

  const auto short_file = pattern(5);
  MemorySource short_source(short_file);
  HeaderReader short_reader(short_source);
  EXPECT_EQ(copy(short_reader.prefix()), short_file);

  MemorySource empty(std::span<const std::uint8_t>{});
  HeaderReader empty_reader(empty);
  EXPECT_TRUE(empty_reader.prefix().empty());
  EXPECT_FALSE(empty_reader.u8(0));
}

TEST(HeaderReader, HugeOffsetsAreTruncatedWithoutWrappingAround) {
  // A driver adds lengths from the file to an offset; whatever it arrives at
  // must never wrap round to the start of the file.
  static constexpr std::uint64_t kOffsets[] = {
      UINT64_MAX,           UINT64_MAX - 1,         UINT64_MAX - 3,
      UINT64_MAX - kWindow, std::uint64_t{1} << 63, std::uint64_t{1} << 32,
  };
  for (const std::size_t file_size : {std::size_t{64}, 3 * kWindow}) {
    const auto file = pattern(file_size);
    MemorySource source(file);
    HeaderReader reader(source);
    for (const std::uint64_t offset : kOffsets) {
      EXPECT_FALSE(reader.u8(offset)) << offset;
      EXPECT_FALSE(reader.le32(offset)) << offset;
      EXPECT_FALSE(reader.be32(offset)) << offset;
      EXPECT_FALSE(reader.bytes(offset, kWindow)) << offset;
    }
    // A failed far read leaves the reader able to serve the start again.
    const auto start = reader.bytes(0, 16);
    ASSERT_TRUE(start);
    EXPECT_EQ(copy(*start), slice(file, 0, 16));
  }
}

}  // namespace
}  // namespace imaging
