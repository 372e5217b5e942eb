// Each driver on hand-built headers: the fields it reads, the variants of its
// format, and the damage it must refuse. Cases of one behaviour share a table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "imaging/formats/bmp.hpp"
#include "imaging/formats/gif.hpp"
#include "imaging/formats/jpeg.hpp"
#include "imaging/formats/netpbm.hpp"
#include "imaging/formats/png.hpp"
#include "imaging/testing/bytes.hpp"
#include "imaging/testing/fixtures.hpp"

namespace imaging {
namespace {

using namespace imaging::testing;  // NOLINT(google-build-using-namespace): test helpers

// --- BMP ---------------------------------------------------------------------

struct BmpCase {
  // Appended to the expectation in the loop, so a failure says which row of the table broke.
  std::string_view name;
  // Goes into the header's own length field, which decides how wide the size fields are and
  // whether the header is known at all.
  std::uint32_t info_size;
  std::uint32_t width;  // as stored
  // Unsigned like the width, so rows with a negative value pass it through stored(): -600 goes in
  // as its 32-bit pattern, 0xFFFFFDA8.
  std::uint32_t height;
  Result want;
};

// The rows sit on both sides of each limit. Lengths 16 and 64 are the ends of the OS/2 2.x range,
// while 14 and 65 fall just outside it. A 16-bit 40000 read as signed would be -25536. Height
// -0x7FFFFFFF still has a positive counterpart in 32 bits; 0x80000000 has none, so it must be
// refused before its sign is dropped.
constexpr BmpCase kBmpCases[] = {
    {"OS/2 1.x core header", 12, 640, 480, size(640, 480)},
    // The core header's fields are unsigned: 40000 is not a negative width.
    {"core header beyond 15 bits", 12, 40000, 65535, size(40000, 65535)},
    {"shortest OS/2 2.x header", 16, 640, 480, size(640, 480)},
    {"OS/2 2.x header", 64, 1024, 768, size(1024, 768)},
    {"Windows info header", 40, 800, 600, size(800, 600)},
    {"V4 header", 108, 1600, 1200, size(1600, 1200)},
    {"V5 header", 124, 1601, 1200, size(1601, 1200)},
    {"top-down rows", 40, 800, stored(-600), size(800, 600)},
    {"top-down single row", 124, 3, stored(-1), size(3, 1)},
    {"largest height", 40, 1, 0x7FFFFFFF, size(1, 0x7FFFFFFF)},
    {"largest top-down height", 40, 1, stored(-0x7FFFFFFF), size(1, 0x7FFFFFFF)},
    {"INT32_MIN height has no magnitude", 40, 800, 0x80000000, refused(Error::malformed)},
    {"negative width", 40, stored(-800), 600, refused(Error::malformed)},
    {"negative width in V5 header", 124, 0x80000000, 600, refused(Error::malformed)},
    {"info header size zero", 0, 640, 480, refused(Error::malformed)},
    {"info header size between the known ones", 14, 640, 480, refused(Error::malformed)},
    {"Adobe's 56-byte header", 56, 320, 200, size(320, 200)},
    {"info header size past OS/2 2.x", 65, 640, 480, refused(Error::malformed)},
    {"info header size of no known header", 200, 640, 480, refused(Error::malformed)},
    // What "BMW service" gives: a text that starts like a bitmap.
    {"info header size from text", 0x63697672, 640, 480, refused(Error::malformed)},
};

TEST(BmpDriver, ReadsTheSizeFromEachInfoHeader) {
  for (const BmpCase& c : kBmpCases) {
    // The same width and height go in whatever the header length is; rows meant to be refused for
    // their length carry a sensible 640x480, so the length is what decides them.
    const Bytes file = bitmap(c.info_size, c.width, c.height);
    // Both sides are turned into text, so a size and an error can be compared by one expectation
    // and a mismatch prints readably, for instance "800x600" against "malformed". EXPECT rather
    // than ASSERT lets the remaining rows run after a failure.
    EXPECT_EQ(describe(run_driver(bmp_driver(), file.view()).result), describe(c.want)) << c.name;
  }
}

// For files that a few numbers cannot describe: each row brings a function that builds its bytes.
// The BMP, GIF and JPEG tables share this type.
struct BuiltCase {
  std::string_view name;
  // A plain function pointer, so the lambdas in the tables must not capture anything. In return
  // the tables can be constexpr, and each file is built when its row is run.
  Bytes (*build)();
  Result want;
};

// Takes the file by value and returns the shortened copy. Keep n within the file's size, because
// resize with a larger n would lengthen the file instead of cutting it.
Bytes cut(Bytes b, std::size_t n) {
  b.data().resize(n);
  return b;
}

// Overwrites the file header's pixel offset, the four bytes at 10 to 13, and leaves the rest
// alone. The file must already hold at least 14 bytes.
Bytes with_pixel_offset(Bytes b, std::uint32_t offset) {
  // Lowest byte first: 5000 is 0x1388, so bytes 10 to 13 become 88 13 00 00.
  for (std::size_t i = 0; i < 4; ++i)
    b.data()[10 + i] = static_cast<std::uint8_t>(offset >> (8 * i));
  return b;
}

// The cuts are counted from the 14-byte file header. A 40-byte info header ends at 54, so 53 is
// one byte short and 54 is enough. Cut at 26, a V5 file still has its length, width and height (14
// + 3 x 4), yet it must be refused. With a 1024-byte palette the pixels start at 1078, and 1054
// falls inside the palette. A pixel offset of 40 would put pixels inside the header that ends at
// 54.
constexpr BuiltCase kBmpHeaderCases[] = {
    // The size fields are there; the rest of the info header is not.
    {"V5 header cut at 26 bytes", [] { return cut(bitmap(124, 640, 480), 26); },
     refused(Error::truncated)},
    {"V5 header cut at 60 bytes", [] { return cut(bitmap(124, 640, 480), 60); },
     refused(Error::truncated)},
    {"info header cut before its last byte", [] { return cut(bitmap(40, 640, 480), 53); },
     refused(Error::truncated)},
    {"info header whole, no pixels", [] { return cut(bitmap(40, 640, 480), 54); }, size(640, 480)},
    {"palette cut short", [] { return cut(bitmap(40, 320, 200, 1024), 14 + 40 + 1000); },
     refused(Error::truncated)},
    {"palette whole, no pixels", [] { return cut(bitmap(40, 320, 200, 1024), 14 + 40 + 1024); },
     size(320, 200)},
    {"pixel offset beyond the end", [] { return with_pixel_offset(bitmap(40, 640, 480), 5000); },
     refused(Error::truncated)},
    {"pixel offset far beyond the end",
     [] { return with_pixel_offset(bitmap(40, 640, 480), 0xFFFFFFFF); }, refused(Error::truncated)},
    {"pixel offset inside the info header",
     [] { return with_pixel_offset(bitmap(40, 640, 480), 40); }, refused(Error::malformed)},
    {"pixel offset 0", [] { return with_pixel_offset(bitmap(12, 640, 480), 0); },
     refused(Error::malformed)},
    {"cut inside the pixel offset", [] { return cut(bitmap(40, 640, 480), 12); },
     refused(Error::truncated)},
};

// A readable size is not enough: the headers and the palette must be whole and the pixel offset
// must make sense. Missing pixels alone are no reason to refuse, as the two "no pixels" rows show.
TEST(BmpDriver, NeedsEverythingBeforeThePixelData) {
  for (const BuiltCase& c : kBmpHeaderCases) {
    const Bytes file = c.build();
    EXPECT_EQ(describe(run_driver(bmp_driver(), file.view()).result), describe(c.want)) << c.name;
  }
}

TEST(BmpDriver, WantsTheTwoLetterSignature) {
  Bytes file = bitmap(40, 640, 480);
  // The first letter stays right and the rest of the file is a valid bitmap, so a test that looked
  // at 'B' alone would let this through.
  file.data()[1] = 'A';  // "BA": an OS/2 bitmap array, not a bitmap
  // Expects "unrecognised", not "malformed": a wrong signature means the file belongs to some
  // other format, not that it is a damaged bitmap.
  EXPECT_EQ(describe(run_driver(bmp_driver(), file.view()).result), "unrecognised");
}

// --- GIF ---------------------------------------------------------------------

struct GifCase {
  std::string_view name;
  // All six bytes, the version digits included, so a row can get either part wrong.
  std::string_view signature;
  // GIF stores both dimensions in 16 bits, so 0xFFFF is the largest size a row can ask for.
  std::uint16_t width;
  std::uint16_t height;
  Result want;
};

// In the little-endian row no byte repeats: 0x0102 by 0x0304 is 258x772, and a reader with the
// byte order reversed would report 513x1027. An unknown version counts as unrecognised, just as a
// wrong signature does.
constexpr GifCase kGifCases[] = {
    {"GIF87a", "GIF87a", 320, 200, size(320, 200)},
    {"GIF89a", "GIF89a", 1, 1, size(1, 1)},
    {"little-endian fields", "GIF89a", 0x0102, 0x0304, size(0x0102, 0x0304)},
    {"largest", "GIF89a", 0xFFFF, 0xFFFF, size(0xFFFF, 0xFFFF)},
    {"unknown version", "GIF88a", 320, 200, refused(Error::unrecognised)},
    {"lower-case signature", "gif89a", 320, 200, refused(Error::unrecognised)},
};

TEST(GifDriver, ReadsTheLogicalScreenSize) {
  for (const GifCase& c : kGifCases) {
    const Bytes file = gif(c.signature, c.width, c.height);
    EXPECT_EQ(describe(run_driver(gif_driver(), file.view()).result), describe(c.want)) << c.name;
  }
}

// Lives at namespace scope so that the lambdas in the table below can name it without a capture,
// which would stop them converting to function pointers.
constexpr std::uint8_t kGraphicControl[] = {0x04, 20, 0, 0};

// A size alone does not satisfy these rows: at ten bytes the signature (6) and both dimensions (4)
// are complete, and the file is still truncated. kGifNeeded marks the exact limit, since one byte
// less is refused and that many bytes with no pixels after them are accepted.
constexpr BuiltCase kGifBlockCases[] = {
    {"ten bytes", [] { return cut(gif("GIF89a", 320, 200), 10); }, refused(Error::truncated)},
    {"screen without its colour table", [] { return cut(gif("GIF89a", 320, 200), 16); },
     refused(Error::truncated)},
    {"no global colour table",
     [] {
       Bytes b;
       b.text("GIF87a").le16(320).le16(200);  // signature and screen size
       // The flag byte's top bit is clear, so the first block starts right after the 13 bytes of
       // signature and screen descriptor. A reader that always skipped a table would run past the
       // image descriptor.
       b.u8(0x00).u8(0).u8(0);                // no colour table; background, aspect
       gif_image(b, 320, 200);
       return b;
     },
     size(320, 200)},
    {"largest global colour table",
     [] {
       Bytes b;
       b.text("GIF89a").le16(320).le16(200);  // signature and screen size
       b.u8(0xF7).u8(0).u8(0);                // 256 colours; background, aspect
       // 256 entries of three bytes make 768. The filler 0x10 introduces no GIF block, so a reader
       // that skipped too little of the table would meet an unknown block instead of the image.
       b.fill(768, 0x10);                     // the colour table
       gif_image(b, 320, 200);
       return b;
     },
     size(320, 200)},
    {"screen and trailer, no image",
     [] {
       Bytes b;
       gif_start(b, "GIF89a", 320, 200);
       // The file ends properly, with nothing cut off, so the missing image makes it malformed
       // rather than truncated.
       b.u8(0x3B);  // trailer
       return b;
     },
     refused(Error::malformed)},
    {"unknown block",
     [] {
       Bytes b;
       gif_start(b, "GIF89a", 320, 200);
       // A complete image follows, so a reader that searched ahead for the next familiar byte
       // would wrongly report 320x200.
       b.u8(0x00);  // neither extension, image nor trailer
       gif_image(b, 320, 200);
       return b;
     },
     refused(Error::malformed)},
    {"image descriptor cut short", [] { return cut(gif("GIF89a", 320, 200), kGifNeeded - 1); },
     refused(Error::truncated)},
    {"image descriptor whole, no pixels", [] { return cut(gif("GIF89a", 320, 200), kGifNeeded); },
     size(320, 200)},
    {"extension cut inside a sub-block",
     [] {
       Bytes b;
       gif_start(b, "GIF89a", 320, 200);
       b.u8(0x21).u8(0xFE).u8(200);  // a comment whose first sub-block holds 200 bytes ...
       b.fill(100, 'c');             // ... of which 100 are there
       return b;
     },
     refused(Error::truncated)},
    {"extension without its terminator",
     [] {
       Bytes b;
       gif_start(b, "GIF89a", 320, 200);
       b.u8(0x21).u8(0xF9);        // graphic control extension
       b.append(kGraphicControl);  // its one sub-block, no terminator
       return b;
     },
     refused(Error::truncated)},
    // A sub-block length read as a block would land on the descriptor's
    // fields; the reader must skip sub-blocks by their lengths.
    {"sub-blocks holding bytes that look like blocks",
     [] {
       Bytes b;
       gif_start(b, "GIF89a", 320, 200);
       // Holds the introducers of an image, a trailer and an extension, and a zero that could pass
       // for the terminator. A reader that stopped at that zero would take the 0x2C after it for
       // the image descriptor.
       static constexpr std::uint8_t kLookalike[] = {0x2C, 0x3B, 0x21, 0x00, 0x2C};
       gif_extension(b, 0xFE, kLookalike);
       gif_extension(b, 0xF9, kGraphicControl);
       gif_image(b, 320, 200);
       return b;
     },
     size(320, 200)},
    {"empty extension",
     [] {
       Bytes b;
       gif_start(b, "GIF89a", 320, 200);
       // With no data, the first length byte is already the terminator, so the walk must go back
       // to reading blocks at once.
       gif_extension(b, 0x01, {});  // plain text extension with no data
       gif_image(b, 320, 200);
       return b;
     },
     size(320, 200)},
};

TEST(GifDriver, WalksTheBlocksToTheFirstImageDescriptor) {
  for (const BuiltCase& c : kGifBlockCases) {
    const Bytes file = c.build();
    EXPECT_EQ(describe(run_driver(gif_driver(), file.view()).result), describe(c.want)) << c.name;
  }
}

// Guards the cost as well as the result: GIF gives no total length for an extension, so its
// sub-blocks have to be followed one by one, and this should still go through a window of buffered
// bytes.
TEST(GifDriver, WalksALongCommentAWindowAtATime) {
  Bytes b;
  gif_start(b, "GIF89a", 640, 480);
  // Parentheses matter here: braces would make a list of two elements instead of three windows'
  // worth of the letter.
  const std::vector<std::uint8_t> comment(3 * HeaderReader::kWindowSize, 'c');
  gif_extension(b, 0xFE, comment);
  gif_image(b, 640, 480);
  // The run is kept whole because the test needs its count of further reads as well as its result.
  const DriverRun run = run_driver(gif_driver(), b.view());
  EXPECT_EQ(describe(run.result), "640x480");
  // Sub-blocks of 255 bytes are walked, not skipped whole: one read per window.
  EXPECT_LE(run.extra_reads, 3u);
}

// --- JPEG --------------------------------------------------------------------

constexpr BuiltCase kJpegCases[] = {
    {"JFIF baseline", [] { return jpeg(0xC0, 640, 480); }, size(640, 480)},
    {"SOF2 progressive", [] { return jpeg(0xC2, 1600, 1200); }, size(1600, 1200)},
    {"no APP0 segment",
     [] {
       Bytes b;
       // Quantisation tables follow the SOI directly: a JFIF segment is usual but must not be
       // required.
       jpeg_soi(b);
       jpeg_dqt(b);
       jpeg_sof(b, 0xC0, 320, 240);
       jpeg_sos_and_data(b);
       return b;
     },
     size(320, 240)},
    {"fill bytes before markers",
     [] {
       Bytes b;
       jpeg_soi(b);
       b.u8(0xFF);  // fill byte
       jpeg_app0(b);
       // Together with the marker's own 0xFF this makes four in a row before the frame code, and
       // only the first byte that is not 0xFF may be taken as the code.
       b.u8(0xFF).u8(0xFF).u8(0xFF);  // fill bytes
       jpeg_sof(b, 0xC0, 640, 480);
       jpeg_sos_and_data(b);
       return b;
     },
     size(640, 480)},
    // DHT, JPG and DAC share the SOFn range; read as frames they would give
    // the size 1x1 that their payload here looks like.
    {"DHT, JPG and DAC are not frame headers",
     [] {
       Bytes b;
       jpeg_soi(b);
       static constexpr std::uint8_t kNotFrames[] = {0xC4, 0xC8, 0xCC};
       for (const std::uint8_t marker : kNotFrames) {
         b.u8(0xFF).u8(marker);  // the marker
         // The length counts itself: 2 + 1 for the precision + 4 for the size + 10 of filler = 17.
         // The segment is consistent, so skipping it by its length lands exactly on the next
         // marker.
         b.be16(17);             // length
         b.u8(8);                // looks like a precision
         b.be16(1).be16(1);      // ... and a size of 1x1
         b.fill(10, 0);
       }
       jpeg_sof(b, 0xC0, 640, 480);
       jpeg_sos_and_data(b);
       return b;
     },
     size(640, 480)},
    {"SOS before any frame header",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_app0(b);
       jpeg_sos_and_data(b);
       return b;
     },
     refused(Error::malformed)},
    {"EOI before any frame header",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_app0(b);
       b.u8(0xFF).u8(0xD9);  // EOI
       // A valid frame header placed after the EOI shows whether the walk really stops there;
       // reading on would give 640x480.
       jpeg_sof(b, 0xC0, 640, 480);
       return b;
     },
     refused(Error::malformed)},
    {"second SOI",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_soi(b);
       jpeg_sof(b, 0xC0, 640, 480);
       return b;
     },
     refused(Error::malformed)},
    {"no SOI",
     [] {
       Bytes b;
       // Starts with an APP0 marker, so the first byte is still 0xFF. The row expects malformed
       // here, where a GIF with a wrong signature is unrecognised.
       jpeg_app0(b);
       jpeg_sof(b, 0xC0, 640, 480);
       return b;
     },
     refused(Error::malformed)},
    // A length below 2 would leave the reader on the same segment for ever.
    {"segment length 0",
     [] {
       Bytes b;
       jpeg_soi(b);
       b.u8(0xFF).u8(0xE1).be16(0);  // APP1 with length 0
       jpeg_sof(b, 0xC0, 640, 480);
       jpeg_sos_and_data(b);
       return b;
     },
     refused(Error::malformed)},
    {"segment length 1",
     [] {
       Bytes b;
       jpeg_soi(b);
       // A segment's length includes its own two bytes, so 2 is the smallest possible. Following a
       // 1 would land on the second byte of the length field itself.
       b.u8(0xFF).u8(0xE1).be16(1);  // APP1 with length 1
       jpeg_sof(b, 0xC0, 640, 480);
       jpeg_sos_and_data(b);
       return b;
     },
     refused(Error::malformed)},
    {"frame header too short for a size",
     [] {
       Bytes b;
       jpeg_soi(b);
       // The last argument is the segment length. Seven bytes cover the length field, the
       // precision and the two dimensions (2 + 1 + 2 + 2) but not the component count that must
       // follow.
       jpeg_sof(b, 0xC0, 640, 480, 7);
       jpeg_sos_and_data(b);
       return b;
     },
     refused(Error::malformed)},
    // libjpeg-turbo passes over them with a warning and shows the picture
    // (jpeg_peers_test checks that with djpeg).
    {"bytes between segments",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_app0(b);
       b.u8(0x00);  // not a marker
       jpeg_sof(b, 0xC0, 640, 480);
       jpeg_sos_and_data(b);
       return b;
     },
     size(640, 480)},
    {"stuffed zero between segments",
     [] {
       Bytes b;
       jpeg_soi(b);
       // Both bytes have to be passed over: taking 00 as a marker code would make the reader treat
       // the bytes after it as a segment length.
       b.u8(0xFF).u8(0x00);  // FF 00 is data, not a marker
       jpeg_sof(b, 0xC0, 640, 480);
       jpeg_sos_and_data(b);
       return b;
     },
     size(640, 480)},
    {"cut inside the frame header", [] { return cut(jpeg(0xC0, 640, 480), 2 + 18 + 69 + 6); },
     refused(Error::truncated)},
    {"cut inside the frame's component table",
     [] { return cut(jpeg(0xC0, 640, 480), 2 + 18 + 69 + 17); }, refused(Error::truncated)},
    {"ends right after the frame header",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_app0(b);
       jpeg_dqt(b);
       // The size is known by now, but with no scan header after it the file holds no picture
       // data, so the reader must not answer at the frame header.
       jpeg_sof(b, 0xC0, 640, 480);
       return b;
     },
     refused(Error::truncated)},
    {"zero-length segment and junk after the frame header",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_sof(b, 0xC0, 640, 480);
       // The damage comes after a good frame header, so a reader that returned as soon as it had a
       // size would miss it.
       b.u8(0xFF).u8(0xE1).be16(0);  // APP1 with length 0
       b.fill(40, 0x41);             // junk
       return b;
     },
     refused(Error::malformed)},
    {"frame length that is not its components'",
     [] {
       Bytes b;
       jpeg_soi(b);
       // A frame header takes 8 bytes plus 3 for each component, so three components make 17. At
       // 14 the length and the count contradict each other.
       jpeg_sof(b, 0xC0, 640, 480, 14);  // three components need 17
       jpeg_sos_and_data(b);
       return b;
     },
     refused(Error::malformed)},
    {"second frame header before the scan",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_sof(b, 0xC0, 640, 480);
       // Differs from the first frame in size, so keeping either of them would show up as a size
       // instead of a refusal.
       jpeg_sof(b, 0xC2, 64, 48);
       jpeg_sos_and_data(b);
       return b;
     },
     refused(Error::malformed)},
    {"no Huffman tables before the scan",  // libjpeg-turbo has standard ones for that
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_dqt(b);
       jpeg_sof(b, 0xC0, 640, 480);
       jpeg_sos_and_data(b);
       return b;
     },
     size(640, 480)},
    {"cut inside the scan header",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_sof(b, 0xC0, 640, 480);
       // The helper returns where the scan header ends; the other cases have no use for that
       // value. Cutting one byte before it leaves everything but the header's last byte.
       const std::size_t end = jpeg_sos_and_data(b);
       return cut(b, end - 1);
     },
     refused(Error::truncated)},
    {"scan header of no component",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_sof(b, 0xC0, 640, 480);
       // Length 6 is right for a count of zero (2 + 1 + 3), so the count itself is the one thing
       // wrong with this header.
       b.u8(0xFF).u8(0xDA).be16(6).u8(0);  // SOS, length 6, no component
       b.u8(0).u8(63).u8(0);               // spectral selection, approximation
       b.fill(kPixelBytes, kPixelByte);
       return b;
     },
     refused(Error::malformed)},
    {"scan header longer than its components",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_sof(b, 0xC0, 640, 480);
       // One component needs 6 + 2 = 8 bytes, not 40.
       b.u8(0xFF).u8(0xDA).be16(40).u8(1);  // SOS, length 40, one component
       // After the length and the count, 37 of the claimed 40 bytes are still due. Forty are
       // supplied, so the row tests the mismatch and not a short file.
       b.fill(40, 0);
       return b;
     },
     refused(Error::malformed)},
    {"scan header of five components",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_sof(b, 0xC0, 640, 480);
       // The length agrees with the count, which leaves the count as the fault: a JPEG scan holds
       // at most four components.
       b.u8(0xFF).u8(0xDA).be16(16).u8(5);  // SOS, length 6 + 2 x 5
       b.fill(40, 0);
       return b;
     },
     refused(Error::malformed)},
    // A hierarchical picture may start with a reduced-resolution frame; DHP
    // has the size of the whole.
    {"hierarchical, size from DHP",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_dhp(b, 3200, 2400);
       // A quarter of the DHP size in each direction, so an answer taken from the frame would be
       // 800x600.
       jpeg_sof(b, 0xC5, 800, 600);
       jpeg_sos_and_data(b);
       return b;
     },
     size(3200, 2400)},
    {"hierarchical, tables between DHP and the frame",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_app0(b);
       jpeg_dhp(b, 1601, 1200);
       // Tables may stand between the two, so the size from DHP has to be remembered across other
       // segments until a frame arrives.
       jpeg_dqt(b);
       jpeg_dht(b);
       jpeg_sof(b, 0xCD, 1601, 1200);  // the first frame at full size
       jpeg_sos_and_data(b);
       return b;
     },
     size(1601, 1200)},
    {"DHP after the frame header",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_sof(b, 0xC5, 800, 600);
       jpeg_dhp(b, 3200, 2400);
       jpeg_sos_and_data(b);
       return b;
     },
     refused(Error::malformed)},
    {"DHP before a frame that is not hierarchical",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_dhp(b, 3200, 2400);
       // 0xC0 is a baseline frame, which has no place in a hierarchical picture, so the DHP before
       // it is a contradiction even though both headers are valid by themselves.
       jpeg_sof(b, 0xC0, 800, 600);
       jpeg_sos_and_data(b);
       return b;
     },
     refused(Error::malformed)},
    {"two DHP segments",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_dhp(b, 800, 600);
       // The first DHP matches the frame that follows and this one does not; the repetition is
       // refused whichever of them a reader would keep.
       jpeg_dhp(b, 3200, 2400);
       jpeg_sof(b, 0xC5, 800, 600);
       jpeg_sos_and_data(b);
       return b;
     },
     refused(Error::malformed)},
    {"DHP without a frame",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_dhp(b, 800, 600);
       jpeg_sos_and_data(b);
       return b;
     },
     refused(Error::malformed)},
    {"DHP cut short",
     [] {
       Bytes b;
       jpeg_soi(b);
       jpeg_dhp(b, 800, 600);
       // Drops just the last byte, the smallest cut that leaves the segment shorter than its
       // length says.
       return cut(b, b.size() - 1);
     },
     refused(Error::truncated)},
    {"segment longer than the file",
     [] {
       Bytes b;
       jpeg_soi(b);
       b.u8(0xFF).u8(0xE1).be16(30000);  // APP1 claiming 30000 bytes ...
       b.fill(100, 0);                   // ... of which 100 are there
       return b;
     },
     refused(Error::truncated)},
};

// In the rows cut at 2 + 18 + 69 + n, the sum is the SOI, APP0 and DQT, so the frame header starts
// at byte 89. With n = 6 the cut falls within the height. With n = 17 the size and the component
// count are there (10 bytes), but only 7 of the 9 component bytes are.
TEST(JpegDriver, WalksTheSegmentsToTheScanHeader) {
  for (const BuiltCase& c : kJpegCases) {
    const Bytes file = c.build();
    EXPECT_EQ(describe(run_driver(jpeg_driver(), file.view()).result), describe(c.want)) << c.name;
  }
}

TEST(JpegDriver, AcceptsEveryFrameHeaderMarker) {
  // Baseline, extended, progressive and lossless, Huffman and arithmetic,
  // sequential and hierarchical: the size sits in the same place in all.
  static constexpr std::uint8_t kFrames[] = {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xC7,
                                             0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF};
  // The list runs from 0xC0 to 0xCF without 0xC4, 0xC8 and 0xCC, the three codes in that range
  // that are not frame headers.
  for (const std::uint8_t marker : kFrames) {
    const Bytes file = jpeg(marker, 1601, 1199);
    // Width and height differ, so swapping them would fail. The message widens the marker to int
    // because a uint8_t would be streamed as a character.
    EXPECT_EQ(describe(run_driver(jpeg_driver(), file.view()).result), "1601x1199")
        << "marker " << int{marker};
  }
}

TEST(JpegDriver, SkipsALargeExifBlockWithAtMostOneFurtherRead) {
  Bytes b;
  jpeg_soi(b);
  jpeg_app0(b);
  // Large, but within the 65535 that a segment's 16-bit length can express, so it is a single
  // segment the reader can jump over in one step.
  jpeg_app(b, 0xE1, 30 * 1024);  // Exif with a thumbnail
  jpeg_app(b, 0xE2, 600);        // an ICC profile
  jpeg_dqt(b);
  jpeg_dqt(b);
  jpeg_sof(b, 0xC0, 4000, 3000);
  jpeg_dht(b);
  jpeg_sos_and_data(b);
  const DriverRun run = run_driver(jpeg_driver(), b.view());
  EXPECT_EQ(describe(run.result), "4000x3000");
  // Jumping by the segment lengths needs one more read at most, to fetch the bytes beyond the
  // large block. An upper bound is used so that a reader needing none also passes.
  EXPECT_LE(run.extra_reads, 1u);
}

TEST(JpegDriver, PassesOverStrayBytesUpToAMebibyte) {
  // 100 KiB of them still make a picture; 2 MiB of them, or of fill bytes, are
  // no picture, and are given up on without a read through the whole file.
  constexpr std::size_t kLong = 2 << 20;
  struct Case {
    std::string_view name;
    std::size_t count;
    // Decides what the run means: 0x00 is data that belongs to no segment, while 0xFF is legal
    // padding before a marker. The limit on length has to cover both.
    std::uint8_t byte;
    Result want;
  };
  static constexpr Case kCases[] = {
      {"100 KiB of stray bytes", 100 << 10, 0x00, size(640, 480)},
      {"2 MiB of stray bytes", kLong, 0x00, refused(Error::malformed)},
      {"2 MiB of fill bytes", kLong, 0xFF, refused(Error::malformed)},
  };
  for (const Case& c : kCases) {
    Bytes b;
    jpeg_soi(b);
    jpeg_app0(b);
    b.fill(c.count, c.byte);
    // The file is complete after the run, so the 2 MiB rows are refused for the length of the run
    // and nothing else.
    jpeg_sof(b, 0xC0, 640, 480);
    jpeg_sos_and_data(b);
    const DriverRun run = run_driver(jpeg_driver(), b.view());
    EXPECT_EQ(describe(run.result), describe(c.want)) << c.name;
    // Allows the windows that make up one mebibyte and one more for a partly used window. Reading
    // through a 2 MiB run would take about twice as many.
    EXPECT_LE(run.extra_reads, (1u << 20) / HeaderReader::kWindowSize + 1) << c.name;
  }
}

// --- Netpbm ------------------------------------------------------------------

struct PnmCase {
  std::string_view name;
  // The header as text, line ends and blanks included, since the places where they are allowed are
  // what many rows test.
  std::string_view header;
  Result want;
};

// P4 has no maxval, so its header ends with the height; P5 and P6 need one from 1 to 65535. Sizes
// go up to 2147483647. A number that is too big gives too_large, one that is badly written gives
// malformed, and a magic this driver does not read gives unrecognised.
constexpr PnmCase kPnmCases[] = {
    {"PBM", "P4\n640 480\n", size(640, 480)},
    {"PGM", "P5 640 480 255\n", size(640, 480)},
    {"PPM", "P6\n640 480\n255\n", size(640, 480)},
    {"comment line", "P6\n# made by hand\n640 480\n255\n", size(640, 480)},
    {"comment right after the magic", "P6# no blank first\n640 480\n255\n", size(640, 480)},
    {"comments between the numbers", "P6\n640# the width\n# and more\n\n480 #\n255\n",
     size(640, 480)},
    {"empty comment", "P5\n#\n640 480\n255\n", size(640, 480)},
    {"CR line ends", "P6\r# old Mac\r640\r480\r255\r", size(640, 480)},
    {"CR LF line ends", "P5\r\n640\r\n480\r\n255\r\n", size(640, 480)},
    {"tab, vertical tab, form feed", "P5\t640\v480\f255\n", size(640, 480)},
    {"leading zeros", "P6\n0640 000480\n255\n", size(640, 480)},
    {"largest", "P6\n2147483647 1\n255\n", size(2147483647, 1)},
    {"16-bit samples", "P5 640 480 65535\n", size(640, 480)},
    {"comment after the maxval", "P6 640 480 255# to the end of the line\n", size(640, 480)},
    {"maxval 0", "P5 640 480 0\n", refused(Error::malformed)},
    {"maxval beyond 16 bits", "P6 640 480 65536\n", refused(Error::malformed)},
    {"maxval missing before the raster", "P6\n640 480\n", refused(Error::malformed)},
    {"beyond 31 bits", "P6\n2147483648 1\n255\n", refused(Error::too_large)},
    // Arithmetic modulo 2^32 would read this as 1.
    {"wraps at 32 bits", "P6\n4294967297 1\n255\n", refused(Error::too_large)},
    {"twenty digits", "P5\n1 99999999999999999999\n255\n", refused(Error::too_large)},
    {"P6x", "P6x 640 480 255\n", refused(Error::malformed)},
    {"width glued to the magic", "P6640 480\n255\n", refused(Error::malformed)},
    {"negative width", "P6\n-640 480\n255\n", refused(Error::malformed)},
    {"letter in a number", "P6\n64O 480\n255\n", refused(Error::malformed)},
    {"width x height", "P6\n640x480\n255\n", refused(Error::malformed)},
    {"plain PPM", "P3\n640 480\n255\n", refused(Error::unrecognised)},
    {"PAM", "P7\nWIDTH 640\nHEIGHT 480\n", refused(Error::unrecognised)},
    {"lower-case magic", "p6\n640 480\n255\n", refused(Error::unrecognised)},
};

TEST(NetpbmDriver, ReadsTheSizeAndTheMaxval) {
  for (const PnmCase& c : kPnmCases) {
    // Unlike the cut cases further down, these files go on after the header. So "P6\n640 480\n" is
    // malformed here, where raster bytes stand in the maxval's place, and truncated there, where
    // the file just ends.
    const Bytes file = pnm(c.header);
    EXPECT_EQ(describe(run_driver(netpbm_driver(), file.view()).result), describe(c.want))
        << c.name;
  }
}

// A number counts only once a blank ends it: in "640 480" at the end of the file, the 480 could be
// the start of 4800. The same goes for a comment, which needs its line end.
constexpr PnmCase kPnmCutCases[] = {
    {"no height", "P6\n640\n", refused(Error::truncated)},
    {"height not ended", "P6\n640 480", refused(Error::truncated)},
    {"comment not ended", "P6\n# the file ends here", refused(Error::truncated)},
    {"magic alone", "P5", refused(Error::truncated)},
    {"no maxval", "P6\n640 480\n", refused(Error::truncated)},
    {"maxval not ended", "P5\n640 480\n255", refused(Error::truncated)},
    {"bitmap's height not ended", "P4\n640 480", refused(Error::truncated)},
    {"comment after the maxval not ended", "P6 640 480 255# and then", refused(Error::truncated)},
};

TEST(NetpbmDriver, AHeaderCutShortIsTruncated) {
  for (const PnmCase& c : kPnmCutCases) {
    Bytes file;
    // Written as bare text with no raster behind it, so the file ends exactly where the row's
    // string does.
    file.text(c.header);
    EXPECT_EQ(describe(run_driver(netpbm_driver(), file.view()).result), describe(c.want))
        << c.name;
  }
}

TEST(NetpbmDriver, AHeaderLongerThanAnyRealOneIsRefusedWithoutReadingOn) {
  // Two mebibytes before the height, as a comment without end and as leading
  // zeros: neither is a header, and neither may cost a read through the file.
  constexpr std::size_t kLong = 2 << 20;
  Bytes comment;
  // Apart from its length the comment is legal and the header around it is complete, so nothing
  // but the limit on length can refuse this file.
  comment.text("P6\n640\n#").fill(kLong, 'c').text("\n480\n255\n");
  Bytes zeros;
  // The zeros run straight into 480, so the height's value stays 480 and no overflow check would
  // stop the reader.
  zeros.text("P6\n640\n").fill(kLong, '0').text("480\n255\n");
  // Pointers, because a braced list of Bytes would copy both multi-megabyte buffers.
  for (const Bytes* file : {&comment, &zeros}) {
    const DriverRun run = run_driver(netpbm_driver(), file->view());
    // Any error will do: the test fixes that such a header is refused, not which error says so.
    EXPECT_FALSE(run.result) << describe(run.result);
    // Strictly fewer reads than the filler alone has windows, which shows that the reader gave up
    // before reaching its end.
    EXPECT_LT(run.extra_reads, kLong / HeaderReader::kWindowSize) << describe(run.result);
  }
}

// --- PNG ---------------------------------------------------------------------

TEST(PngDriver, ChunkCrcAgreesWithAKnownFile) {
  // The start of a well-known 1x1 RGBA file, CRC included, so that the CRC the
  // other cases are built with is the right one.
  static constexpr std::uint8_t kOnePixel[] = {
      0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A,  // signature
      0x00, 0x00, 0x00, 0x0D,                          // IHDR length
      'I',  'H',  'D',  'R',                           // IHDR type
      0x00, 0x00, 0x00, 0x01,                          // width 1
      0x00, 0x00, 0x00, 0x01,                          // height 1
      0x08, 0x06, 0x00, 0x00, 0x00,                    // 8-bit RGBA, no interlace
      0x1F, 0x15, 0xC4, 0x89,                          // CRC
      0x00, 0x00, 0x00, 0x0A,                          // IDAT length
      'I',  'D',  'A',  'T',                           // IDAT type
  };
  // The array stops right after the IDAT chunk's type, so this also shows that no image data is
  // needed to get the size.
  EXPECT_EQ(describe(run_driver(png_driver(), kOnePixel).result), "1x1");
  // A chunk's CRC covers its type and data but not its length. The type starts at 12, after the
  // signature (8) and the length (4), and runs for 4 + 13 = 17 bytes.
  EXPECT_EQ(png_crc(std::span(kOnePixel).subspan(12, 17)), 0x1F15C489u);
}

struct PngCase {
  std::string_view name;
  Bytes (*build)();
  Result want;
};

// Yields 33 bytes: the signature (8), then IHDR with its length, type, 13 data bytes and CRC (25).
// Cases that patch the result rely on these positions.
Bytes png_start(std::uint32_t width, std::uint32_t height) {
  Bytes b;
  png_signature(b);
  png_ihdr(b, width, height);
  return b;
}

// Filler for chunks whose contents do not matter to the case; each takes as many bytes as it
// needs.
constexpr std::uint8_t kSomeData[] = {0, 0, 0, 1, 2, 3};

constexpr PngCase kPngCases[] = {
    {"IHDR then IDAT",
     [] {
       Bytes b = png_start(640, 480);
       png_idat_and_end(b);
       return b;
     },
     size(640, 480)},
    {"ancillary chunks before IDAT",
     [] {
       Bytes b = png_start(1600, 1200);
       png_chunk(b, "gAMA", std::span(kSomeData).first(4));
       png_chunk(b, "PLTE", std::span(kSomeData).first(6));
       // A chunk without data still has its length, type and CRC, so the reader must move on by 12
       // bytes, not 0.
       png_chunk(b, "tEXt", {});
       png_text(b, 3000);
       png_idat_and_end(b);
       return b;
     },
     size(1600, 1200)},
    {"largest size",
     [] {
       Bytes b = png_start(0x7FFFFFFF, 0x7FFFFFFF);
       png_idat_and_end(b);
       return b;
     },
     size(0x7FFFFFFF, 0x7FFFFFFF)},
    {"width beyond 31 bits",
     [] {
       Bytes b = png_start(0x80000000, 480);
       png_idat_and_end(b);
       return b;
     },
     refused(Error::malformed)},
    {"ends before IDAT",
     [] {
       Bytes b = png_start(640, 480);
       // A whole chunk follows IHDR and then the file stops, so the one thing missing is IDAT.
       png_text(b, 100);
       return b;
     },
     refused(Error::truncated)},
    {"chunk before IDAT longer than the file",
     [] {
       Bytes b = png_start(640, 480);
       b.be32(1000).text("tEXt");  // a chunk claiming 1000 bytes ...
       b.fill(10, 'a');            // ... of which 10 are there
       return b;
     },
     refused(Error::truncated)},
    {"IHDR CRC wrong",
     [] {
       Bytes b = png_start(640, 480);
       // Byte 29 comes after the signature (8), the length (4), the type (4) and the 13 data
       // bytes. Flipping one bit leaves the size readable but no longer vouched for.
       b.data()[29] ^= 0x01;  // the CRC's first byte
       png_idat_and_end(b);
       return b;
     },
     refused(Error::malformed)},
    {"IHDR width changed after its CRC",
     [] {
       Bytes b = png_start(640, 480);
       // The width lies in bytes 16 to 19, high byte first: 00 00 02 80 becomes 00 01 02 80, which
       // is 65536 + 640. It is still a possible width, so the old CRC alone gives the change away.
       b.data()[17] = 0x01;  // width becomes 66176
       png_idat_and_end(b);
       return b;
     },
     refused(Error::malformed)},
    {"IDAT without IHDR",
     [] {
       Bytes b;
       png_signature(b);
       png_idat_and_end(b);
       return b;
     },
     refused(Error::malformed)},
    {"IHDR of the wrong length",
     [] {
       Bytes b;
       png_signature(b);
       // Four bytes instead of the 13 that IHDR must have, so the length has to be checked before
       // any field is read.
       png_chunk(b, "IHDR", std::span(kSomeData).first(4));
       png_idat_and_end(b);
       return b;
     },
     refused(Error::malformed)},
    {"IEND before IDAT",
     [] {
       Bytes b = png_start(640, 480);
       png_chunk(b, "IEND", {});
       png_idat_and_end(b);
       return b;
     },
     refused(Error::malformed)},
    {"second IHDR",
     [] {
       Bytes b = png_start(640, 480);
       // Gives another size, so a reader that let a later IHDR replace the first would answer 1x1.
       png_ihdr(b, 1, 1);
       png_idat_and_end(b);
       return b;
     },
     refused(Error::malformed)},
    {"chunk length beyond 31 bits",
     [] {
       Bytes b = png_start(640, 480);
       b.be32(0x80000000).text("tEXt");  // an impossible length
       // Fewer bytes than claimed, yet malformed is expected and not truncated: the length has to
       // be judged before the reader tries to skip by it.
       b.fill(64, 'a');
       png_idat_and_end(b);
       return b;
     },
     refused(Error::malformed)},
    // A transfer in text mode turns the signature's CR LF into LF.
    {"signature with CR LF turned into LF",
     [] {
       Bytes b = png_start(640, 480);
       // Index 4 is the signature's CR. Everything after it moves up by one byte, so the signature
       // no longer matches and the file is not taken for a PNG at all.
       b.data().erase(b.data().begin() + 4);
       png_idat_and_end(b);
       return b;
     },
     refused(Error::unrecognised)},
    {"signature alone",
     [] {
       Bytes b;
       // All eight bytes match, so the file is recognised as a PNG and then found to be truncated,
       // in contrast to the damaged signature above.
       png_signature(b);
       return b;
     },
     refused(Error::truncated)},
};

TEST(PngDriver, ReadsIhdrAndEveryChunkBeforeIdat) {
  for (const PngCase& c : kPngCases) {
    const Bytes file = c.build();
    EXPECT_EQ(describe(run_driver(png_driver(), file.view()).result), describe(c.want)) << c.name;
  }
}

TEST(PngDriver, SkipsALargeTextChunkWithOneFurtherRead) {
  Bytes b = png_start(640, 480);
  // Written as one chunk with its length in front, so its end can be computed without looking at
  // the data.
  png_text(b, 100 * 1024);
  png_idat_and_end(b);
  const DriverRun run = run_driver(png_driver(), b.view());
  EXPECT_EQ(describe(run.result), "640x480");
  // An exact count: the chunk reaches past what was first read, so one further read is needed, and
  // a second would mean that its text was being read instead of skipped.
  EXPECT_EQ(run.extra_reads, 1u);
}

}  // namespace
}  // namespace imaging
