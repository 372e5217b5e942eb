/*
 * Builds small JPEG, PNG, WebP and TIFF files in memory and checks what colour_description takes
 * from each. The integer writers and append put raw bytes at the end of a buffer, and the builders
 * on top of them frame those bytes as segments, chunks or directory entries. The files hold just
 * the structure that the reader walks, not pictures that could be decoded. Most cases pair a
 * well-formed file with one cut short, misnumbered or slightly out of tolerance, so both sides of
 * a check are covered.
 */
#include "fitting/colour_description.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fitting {
namespace {

using Bytes = std::vector<std::uint8_t>;
using imaging::Format;

void append(Bytes& to, const std::string& text) { to.insert(to.end(), text.begin(), text.end()); }
// Keeps only the low 16 bits of v, so a larger value is written truncated without an error.
void be16(Bytes& to, std::uint32_t v) {
  to.push_back(static_cast<std::uint8_t>(v >> 8));
  to.push_back(static_cast<std::uint8_t>(v));
}
void be32(Bytes& to, std::uint32_t v) {
  be16(to, v >> 16);
  be16(to, v & 0xFFFF);
}
void le32(Bytes& to, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) to.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A stand-in profile: what is read is handed on, not understood here.
Bytes profile(std::size_t n) {
  Bytes p(n);
  // The factor 7 is odd, so the pattern repeats only after 256 bytes. Parts put together in the
  // wrong order therefore show: the byte at 0 is 1, the one at 1000 is 89.
  for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return p;
}

// A JPEG's start with the profile in parts (sequence number, count, bytes) and
// the markers after it, up to its scan.
Bytes jpeg_with(const std::vector<std::tuple<int, int, Bytes>>& parts, bool adobe = false) {
  Bytes j{0xFF, 0xD8};
  for (const auto& [number, count, bytes] : parts) {
    j.insert(j.end(), {0xFF, 0xE2});
    // A segment's length counts its own two bytes, then 12 of identifier, the number and the
    // count: a part of 1000 bytes gives 1016. The field has 16 bits, so a part may have at most
    // 65519 bytes.
    be16(j, static_cast<std::uint32_t>(2 + 14 + bytes.size()));
    // The explicit length keeps the closing zero, which a plain C string would lose.
    append(j, std::string("ICC_PROFILE\0", 12));
    j.push_back(static_cast<std::uint8_t>(number));
    j.push_back(static_cast<std::uint8_t>(count));
    j.insert(j.end(), bytes.begin(), bytes.end());
  }
  if (adobe) {
    // The length 14 is its own 2 bytes, the 5 of "Adobe" and the 7 that follow.
    j.insert(j.end(), {0xFF, 0xEE, 0x00, 0x0E});
    append(j, "Adobe");
    j.insert(j.end(), {0, 100, 0, 0, 0, 0, 0});
  }
  j.insert(j.end(), {0xFF, 0xDA, 0x00, 0x02});
  return j;
}

TEST(ColourDescription, AJpegsProfileIsItsPartsInTheirOrder) {
  const Bytes whole = profile(3000);
  const Bytes first(whole.begin(), whole.begin() + 1000), second(whole.begin() + 1000, whole.end());
  EXPECT_EQ(colour_description(jpeg_with({{1, 2, first}, {2, 2, second}}), Format::jpeg).icc,
            whole);
  // The parts stand in the file in reverse, so they have to be joined by number, not by position.
  EXPECT_EQ(colour_description(jpeg_with({{2, 2, second}, {1, 2, first}}), Format::jpeg).icc,
            whole);
  // A part missing, twice over, or numbered beyond its count: no profile.
  for (const auto& parts : std::vector<std::vector<std::tuple<int, int, Bytes>>>{
           {{1, 2, first}},
           {{1, 2, first}, {1, 2, second}},
           {{1, 2, first}, {3, 2, second}},
           {{0, 1, whole}},
           {{1, 2, first}, {2, 3, second}},
       }) {
    // The last two cases are a part numbered 0, since numbering starts at 1, and two parts that
    // disagree on the count.
    EXPECT_TRUE(colour_description(jpeg_with(parts), Format::jpeg).icc.empty());
  }
  // A segment running past the end ends the walk; what was whole before counts.
  Bytes cut = jpeg_with({{1, 1, whole}});
  // Takes off the 4 bytes of the scan marker and the last 96 of the profile, so the segment claims
  // more than is left.
  cut.resize(cut.size() - 100);
  EXPECT_TRUE(colour_description(cut, Format::jpeg).icc.empty());
  EXPECT_TRUE(colour_description(jpeg_with({}, true), Format::jpeg).adobe_marker);
  EXPECT_FALSE(colour_description(jpeg_with({}), Format::jpeg).adobe_marker);
}

void png_chunk(Bytes& png, const std::string& type, const Bytes& data) {
  be32(png, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type.begin(), type.end());
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  // PNG's checksum covers the type and the data but not the length. The reader steps over it
  // unchecked.
  be32(png, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

Bytes png_with(const std::vector<std::pair<std::string, Bytes>>& chunks) {
  Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  png_chunk(png, "IHDR", Bytes(13, 1));
  for (const auto& [type, data] : chunks) png_chunk(png, type, data);
  png_chunk(png, "IDAT", Bytes(10, 0));
  png_chunk(png, "IEND", {});
  return png;
}

Bytes iccp(const Bytes& icc, bool damaged = false) {
  Bytes data;
  append(data, "ICC profile");
  data.push_back(0);
  data.push_back(0);
  // compress needs room for the worst case and then sets size to what it really wrote, hence the
  // resize after it.
  uLongf size = compressBound(static_cast<uLong>(icc.size()));
  Bytes compressed(size);
  EXPECT_EQ(compress(compressed.data(), &size, icc.data(), static_cast<uLong>(icc.size())), Z_OK);
  compressed.resize(size);
  // Half a zlib stream never reaches its end mark, so inflating it gives an empty profile instead
  // of a partial one.
  if (damaged) compressed.resize(size / 2);
  data.insert(data.end(), compressed.begin(), compressed.end());
  return data;
}

TEST(ColourDescription, APngsChunksSayWhatItsValuesMean) {
  const Bytes icc = profile(5000);
  EXPECT_EQ(colour_description(png_with({{"iCCP", iccp(icc)}}), Format::png).icc, icc);
  EXPECT_TRUE(colour_description(png_with({{"iCCP", iccp(icc, true)}}), Format::png).icc.empty());
  EXPECT_TRUE(colour_description(png_with({{"sRGB", {0}}}), Format::png).srgb);

  Bytes gamma, chrm;
  // 0.55556 times 2.2 is about 1.22, outside the 5 % tolerance, so the gamma is kept and not
  // turned into sRGB.
  be32(gamma, 55556);
  for (std::uint32_t v : {34570u, 35850u, 73470u, 26530u, 15960u, 84040u, 3660u, 10u})
    be32(chrm, v);
  const auto told = colour_description(png_with({{"gAMA", gamma}, {"cHRM", chrm}}), Format::png);
  ASSERT_TRUE(told.encoding_gamma && told.chromaticities);
  EXPECT_DOUBLE_EQ(*told.encoding_gamma, 0.55556);
  EXPECT_DOUBLE_EQ(told.chromaticities->white[1], 0.3585);
  EXPECT_DOUBLE_EQ(told.chromaticities->blue[1], 0.0001);
  // Chunks after the image data, and chunks of the wrong length, tell nothing.
  Bytes late = png_with({});
  // An IEND chunk is 12 bytes: length, type and checksum, with no data. Without it the gAMA comes
  // straight after IDAT, where the reader stops.
  late.resize(late.size() - 12);
  png_chunk(late, "gAMA", gamma);
  EXPECT_FALSE(colour_description(late, Format::png).encoding_gamma);
  EXPECT_FALSE(colour_description(png_with({{"gAMA", Bytes(3, 1)}}), Format::png).encoding_gamma);
}

// A gamma of 1/2.2 with sRGB's chromaticities, or with none, is how
// ImageMagick and older writers say sRGB; anything further off is its own.
TEST(ColourDescription, TheOldWayOfSayingSrgbIsSrgb) {
  const auto gama = [](std::uint32_t value) {
    Bytes data;
    be32(data, value);
    return data;
  };
  const auto chrm = [](std::initializer_list<std::uint32_t> values) {
    Bytes data;
    for (std::uint32_t v : values) be32(data, v);
    return data;
  };
  const Bytes srgb = chrm({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000});
  // White's y is off by 0.0009 here and by 0.0012 in off_srgb, either side of the 0.001 allowed.
  const Bytes near_srgb = chrm({31270, 32990, 64000, 33000, 30000, 60000, 15000, 6000});
  const Bytes off_srgb = chrm({31270, 33020, 64000, 33000, 30000, 60000, 15000, 6000});
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Bytes>> chunks;
    bool srgb;
  };
  // The gammas straddle the lower limit of 0.95: 0.433 times 2.2 is 0.9526, 0.431 times 2.2 is
  // 0.9482.
  const Case kCases[] = {
      {"1/2.2 and sRGB's cHRM", {{"gAMA", gama(45455)}, {"cHRM", srgb}}, true},
      {"1/2.2 alone", {{"gAMA", gama(45455)}}, true},
      {"within 5 %", {{"gAMA", gama(43300)}, {"cHRM", near_srgb}}, true},
      {"gamma further off", {{"gAMA", gama(43100)}, {"cHRM", srgb}}, false},
      {"gamma 1.8", {{"gAMA", gama(55556)}}, false},
      {"white further off", {{"gAMA", gama(45455)}, {"cHRM", off_srgb}}, false},
  };
  for (const Case& c : kCases) {
    const auto told = colour_description(png_with(c.chunks), Format::png);
    EXPECT_EQ(told.srgb, c.srgb) << c.what;
    // Each case has a gAMA, and recognising sRGB clears it, so exactly one of the two may be set.
    EXPECT_EQ(told.encoding_gamma.has_value(), !c.srgb) << c.what;
  }
  // A profile says more than the chunks.
  const Bytes icc = profile(600);
  const auto with_profile =
      colour_description(png_with({{"gAMA", gama(45455)}, {"iCCP", iccp(icc)}}), Format::png);
  // The gamma alone would mean sRGB, but that step is skipped once a profile has been read.
  EXPECT_FALSE(with_profile.srgb);
  EXPECT_EQ(with_profile.icc, icc);
}

TEST(ColourDescription, AWebpsAndATiffsProfileAreTheirOwnBytes) {
  const Bytes icc = profile(777);
  Bytes webp;
  append(webp, "RIFF");
  // The container's size is left at 0 because the reader goes by the real length of the bytes.
  le32(webp, 0);
  append(webp, "WEBPVP8X");
  le32(webp, 10);
  webp.insert(webp.end(), 10, 0);
  append(webp, "ICCP");
  le32(webp, static_cast<std::uint32_t>(icc.size()));
  webp.insert(webp.end(), icc.begin(), icc.end());
  webp.push_back(0);  // the odd chunk's padding
  EXPECT_EQ(colour_description(webp, Format::webp).icc, icc);
  // Drops the padding byte and 9 bytes of the profile: the chunk claims 777 where 768 are left.
  Bytes cut(webp.begin(), webp.end() - 10);
  EXPECT_TRUE(colour_description(cut, Format::webp).icc.empty());

  for (const bool little : {true, false}) {
    Bytes tiff;
    const auto u16 = [&](std::uint32_t v) {
      if (little) {
        tiff.push_back(static_cast<std::uint8_t>(v));
        tiff.push_back(static_cast<std::uint8_t>(v >> 8));
      } else {
        be16(tiff, v);
      }
    };
    const auto u32 = [&](std::uint32_t v) { little ? le32(tiff, v) : be32(tiff, v); };
    append(tiff, little ? "II" : "MM");
    u16(42);
    u32(8);
    u16(1);
    u16(34675);
    u16(7);
    u32(static_cast<std::uint32_t>(icc.size()));
    // The profile starts after the 8-byte header, the 2-byte entry count, one 12-byte entry and
    // the 4-byte link to the next directory: 26.
    u32(26);
    u32(0);
    tiff.insert(tiff.end(), icc.begin(), icc.end());
    EXPECT_EQ(colour_description(tiff, Format::tiff).icc, icc) << little;
    // One byte less leaves 776 after the offset for a count of 777, so the entry is refused whole.
    tiff.resize(tiff.size() - 1);
    EXPECT_TRUE(colour_description(tiff, Format::tiff).icc.empty()) << little;
  }
}

}  // namespace
}  // namespace fitting
