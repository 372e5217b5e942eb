/*
 * Checks how a file's leading bytes are sorted into HEIF, AVIF, WebP, TIFF or unknown. A table of
 * hand-built strings goes through the span overload by way of form_of, with ftyp supplying boxes
 * whose stated size matches their content. A second test uses the ByteSource overload to show
 * where the search for brands stops.
 */
#include <gtest/gtest.h>

#include <string>

#include "imaging/formats/format_table.hpp"

namespace imaging {
namespace {

using namespace std::string_literals;

Format form_of(const std::string& bytes) {
  // The length comes from size(), so zero bytes inside a case do not end it.
  return other_form(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// An "ftyp" box of the brands, its size in front.
std::string ftyp(const std::string& brands) {
  const std::string box = "ftyp" + brands;
  // The size counts its own four bytes: 12 bytes of brands give 20. It must fit the one low byte
  // written here.
  const auto size = static_cast<char>(box.size() + 4);
  return "\0\0\0"s + size + box;
}

TEST(OtherForms, TellsEachFormByItsFirstBytes) {
  const struct {
    const char* what;
    std::string bytes;
    Format form;
  } cases[] = {
      {"an iPhone's HEIC", ftyp("heic\0\0\0\0mif1heicmiaf"s), Format::heif},
      {"a HEIF of the image brand alone", ftyp("mif1\0\0\0\0mif1"s), Format::heif},
      {"an AVIF", ftyp("avif\0\0\0\0avifmif1miaf"s), Format::avif},
      {"an AVIF behind the image brand", ftyp("mif1\0\0\0\0mif1avif"s), Format::avif},
      {"an AVIF sequence", ftyp("avis\0\0\0\0avismsf1"s), Format::avif},
      {"an MP4 film", ftyp("isom\0\0\2\0isomiso2mp41"s), Format::unknown},
      {"a box too short for its brands",
       "\0\0\0\x0c"
       "ftypheic"s,
       Format::unknown},
      // A brand named beyond the box's end belongs to the next box.
      {"a brand past the box",
       "\0\0\0\x10"
       "ftypmp42\0\0\0\0heic"s,
       Format::unknown},
      {"a WebP", "RIFF\x24\0\0\0WEBPVP8 "s, Format::webp},
      {"a WAVE sound", "RIFF\x24\0\0\0WAVEfmt "s, Format::unknown},
      {"a TIFF, little-endian", "II*\0\x08\0\0\0"s, Format::tiff},
      {"a TIFF, big-endian", "MM\0*\0\0\0\x08"s, Format::tiff},
      {"a BigTIFF", "II+\0\x08\0\0\0"s, Format::tiff},
      {"two bytes of a TIFF", "II"s, Format::unknown},
      {"II of another kind", "II\x2b\x01"s, Format::unknown},
      {"nothing", ""s, Format::unknown},
  };
  // "A brand past the box" states 16 bytes, so the scan ends before the heic at offset 16.
  for (const auto& c : cases) EXPECT_EQ(form_of(c.bytes), c.form) << c.what;
}

TEST(OtherForms, ReadsOnlyTheFirstBytesOfASource) {
  // A brand after the prefix is not looked for, however long the box says
  // it is.
  std::string bytes = "\0\0\1\0ftypmp42\0\0\0\0"s + std::string(kOtherFormPrefix, 'x') + "heic";
  MemorySource source(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(other_form(source), Format::unknown);
  // Offset 16 holds the first compatible brand, within the 64-byte prefix; the heic at 80 was
  // beyond it.
  bytes.replace(16, 4, "heic");
  MemorySource again(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_EQ(other_form(again), Format::heif);
}

}  // namespace
}  // namespace imaging
