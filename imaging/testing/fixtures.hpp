#pragma once

// Hand-built pictures for the image layer's tests, one builder per format.
// Each writes a file's fields in order, one call per field, so a test can
// change exactly the field it is about and leave the rest realistic.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/header_drivers.hpp"
#include "imaging/testing/bytes.hpp"

namespace imaging::testing {

// Stands for the pixel data that follows a header; no reader may need it.
inline constexpr std::size_t kPixelBytes = 48;
inline constexpr std::uint8_t kPixelByte = 0x5A;

constexpr std::uint32_t stored(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// --- BMP ---------------------------------------------------------------------

// A bitmap whose info header is info_size bytes long, followed by palette
// bytes of colour table. The size fields are written as 16-bit values in the
// 12-byte core header and as 32-bit ones in every other, so the raw field
// values go in unchanged.
inline Bytes bitmap(std::uint32_t info_size, std::uint32_t width, std::uint32_t height,
                    std::uint32_t palette = 0) {
  Bytes b;
  b.text("BM");                      // file type
  b.le32(0);                         // file size, patched below
  b.le16(0).le16(0);                 // reserved
  b.le32(14 + info_size + palette);  // offset of the pixel data
  b.le32(info_size);                 // info header size
  if (info_size == 12) {
    b.le16(static_cast<std::uint16_t>(width));   // width
    b.le16(static_cast<std::uint16_t>(height));  // height
    b.le16(1);                                   // planes
    b.le16(24);                                  // bits per pixel
  } else {
    b.le32(width);   // width
    b.le32(height);  // height, negative for rows stored top-down
    b.le16(1);       // planes
    b.le16(24);      // bits per pixel
    if (info_size >= 20) {
      b.le32(0);  // compression: none
      // image size, resolution, colours, masks, colour space (no more than V5 has)
      b.fill(std::min<std::uint32_t>(info_size, 124) - 20, 0);
    } else if (info_size > 16) {
      b.fill(info_size - 16, 0);
    }
  }
  b.fill(palette, 0x33);  // colour table
  b.fill(kPixelBytes, kPixelByte);
  const auto total = static_cast<std::uint32_t>(b.size());
  for (std::size_t i = 0; i < 4; ++i) b.data()[2 + i] = static_cast<std::uint8_t>(total >> (8 * i));
  return b;
}

// The bytes of a bitmap's header: everything before the pixel data.
constexpr std::size_t bitmap_needed(std::uint32_t info_size, std::uint32_t palette = 0) {
  return 14 + info_size + palette;
}

// --- GIF ---------------------------------------------------------------------

// The signature, the logical screen and a global colour table of two entries.
inline void gif_start(Bytes& b, std::string_view signature, std::uint16_t width,
                      std::uint16_t height) {
  b.text(signature);  // "GIF87a" or "GIF89a"
  b.le16(width);      // logical screen width
  b.le16(height);     // logical screen height
  b.u8(0xF0);         // global colour table of 2 entries, 8-bit colour resolution
  b.u8(0);            // background colour index
  b.u8(0);            // pixel aspect ratio: none given
  b.fill(6, 0xFF);    // the global colour table: two white entries
}

// An extension block: its label, then the payload in sub-blocks of at most 255
// bytes, then the empty sub-block that ends it.
inline void gif_extension(Bytes& b, std::uint8_t label, std::span<const std::uint8_t> payload) {
  b.u8(0x21).u8(label);  // extension introducer and label
  for (std::size_t at = 0; at < payload.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, payload.size() - at);
    b.u8(static_cast<std::uint8_t>(n));  // sub-block length
    b.append(payload.subspan(at, n));    // its data
  }
  b.u8(0);  // block terminator
}

// An image descriptor covering the whole screen, then data standing for the
// compressed pixels; returns the offset at which the pixel data starts.
inline std::size_t gif_image(Bytes& b, std::uint16_t width, std::uint16_t height) {
  b.u8(0x2C);         // image separator
  b.le16(0).le16(0);  // left, top
  b.le16(width);      // image width
  b.le16(height);     // image height
  b.u8(0);            // no local colour table, not interlaced
  const std::size_t at = b.size();
  b.u8(2);  // LZW minimum code size
  b.fill(kPixelBytes, kPixelByte);
  return at;
}

inline Bytes gif(std::string_view signature, std::uint16_t width, std::uint16_t height) {
  Bytes b;
  gif_start(b, signature, width, height);
  gif_image(b, width, height);
  return b;
}

// Signature, screen, colour table and image descriptor.
inline constexpr std::size_t kGifNeeded = 6 + 7 + 6 + 10;

// --- JPEG --------------------------------------------------------------------

inline void jpeg_soi(Bytes& b) { b.u8(0xFF).u8(0xD8); }

inline void jpeg_app0(Bytes& b) {
  b.u8(0xFF).u8(0xE0);   // APP0
  b.be16(16);            // length
  b.text("JFIF").u8(0);  // identifier
  b.u8(1).u8(1);         // version 1.1
  b.u8(0);               // density units: aspect ratio only
  b.be16(1).be16(1);     // density
  b.u8(0).u8(0);         // no thumbnail
}

// An APPn segment of payload bytes, as Exif or XMP blocks would be.
inline void jpeg_app(Bytes& b, std::uint8_t marker, std::size_t payload, std::uint8_t fill = 0x45) {
  b.u8(0xFF).u8(marker);                            // APPn
  b.be16(static_cast<std::uint16_t>(payload + 2));  // length
  b.fill(payload, fill);                            // the application's data
}

inline void jpeg_dqt(Bytes& b) {
  b.u8(0xFF).u8(0xDB);  // DQT
  b.be16(67);           // length
  b.u8(0);              // 8-bit table 0
  b.fill(64, 1);        // the table
}

// A frame header; returns the offset at which it starts.
inline std::size_t jpeg_sof(Bytes& b, std::uint8_t marker, std::uint16_t width,
                            std::uint16_t height, std::uint16_t length = 17) {
  const std::size_t at = b.size();
  b.u8(0xFF).u8(marker);   // SOFn
  b.be16(length);          // length
  b.u8(8);                 // sample precision
  b.be16(height);          // number of lines
  b.be16(width);           // samples per line
  b.u8(3);                 // components
  b.u8(1).u8(0x22).u8(0);  // Y: 2x2 sampling, table 0
  b.u8(2).u8(0x11).u8(1);  // Cb
  b.u8(3).u8(0x11).u8(1);  // Cr
  return at;
}

// The DHP segment of a hierarchical picture: the layout of a frame header,
// with the size of the whole picture.
inline void jpeg_dhp(Bytes& b, std::uint16_t width, std::uint16_t height) {
  b.u8(0xFF).u8(0xDE);     // DHP
  b.be16(17);              // length
  b.u8(8);                 // sample precision
  b.be16(height);          // number of lines
  b.be16(width);           // samples per line
  b.u8(3);                 // components
  b.u8(1).u8(0x22).u8(0);  // Y: 2x2 sampling, quantisation table 0 (as DHP has it)
  b.u8(2).u8(0x11).u8(0);  // Cb
  b.u8(3).u8(0x11).u8(0);  // Cr
}

inline void jpeg_dht(Bytes& b) {
  b.u8(0xFF).u8(0xC4);  // DHT
  b.be16(2 + 17 + 1);   // length
  b.u8(0x00);           // DC table 0
  b.u8(0).u8(1);        // one code of length 2 ...
  b.fill(14, 0);        // ... and none longer
  b.u8(0);              // the value it codes
}

// The scan header, entropy-coded data and EOI; returns the offset just past the
// scan header, where the header ends.
inline std::size_t jpeg_sos_and_data(Bytes& b) {
  b.u8(0xFF).u8(0xDA);                             // SOS
  b.be16(12);                                      // length
  b.u8(3);                                         // components in the scan
  b.u8(1).u8(0x00).u8(2).u8(0x11).u8(3).u8(0x11);  // their tables
  b.u8(0).u8(63).u8(0);                            // spectral selection, approximation
  const std::size_t at = b.size();
  b.fill(kPixelBytes, kPixelByte);  // entropy-coded data
  b.u8(0xFF).u8(0xD9);              // EOI
  return at;
}

// A JFIF file with the given frame header; needed is set to the length of its
// header, through the scan header.
inline Bytes jpeg(std::uint8_t sof_marker, std::uint16_t width, std::uint16_t height,
                  std::size_t* needed = nullptr) {
  Bytes b;
  jpeg_soi(b);
  jpeg_app0(b);
  jpeg_dqt(b);
  jpeg_sof(b, sof_marker, width, height);
  jpeg_dht(b);
  const std::size_t at = jpeg_sos_and_data(b);
  if (needed != nullptr) *needed = at;
  return b;
}

// --- Netpbm ------------------------------------------------------------------

inline Bytes pnm(std::string_view header) {
  Bytes b;
  b.text(header);
  b.fill(kPixelBytes, kPixelByte);
  return b;
}

// --- PNG ---------------------------------------------------------------------

// CRC-32 as PNG uses it, computed from a table (the driver computes it bit by
// bit, so the two do not share a mistake).
inline std::uint32_t png_crc(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) c = table[(c ^ byte) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

inline void png_signature(Bytes& b) { b.u8(0x89).text("PNG").u8(0x0D).u8(0x0A).u8(0x1A).u8(0x0A); }

// A chunk with a correct CRC.
inline void png_chunk(Bytes& b, std::string_view type, std::span<const std::uint8_t> data) {
  b.be32(static_cast<std::uint32_t>(data.size()));  // length
  const std::size_t crc_from = b.size();
  b.text(type);                                 // type
  b.append(data);                               // data
  b.be32(png_crc(b.view().subspan(crc_from)));  // CRC over type and data
}

inline void png_ihdr(Bytes& b, std::uint32_t width, std::uint32_t height) {
  Bytes data;
  data.be32(width);   // width
  data.be32(height);  // height
  data.u8(8);         // bit depth
  data.u8(2);         // colour type: RGB
  data.u8(0);         // compression method
  data.u8(0);         // filter method
  data.u8(0);         // interlace: none
  png_chunk(b, "IHDR", data.view());
}

inline void png_text(Bytes& b, std::size_t text_size) {
  Bytes data;
  data.text("Comment").u8(0);  // keyword and its terminator
  data.fill(text_size, 'a');   // the text
  png_chunk(b, "tEXt", data.view());
}

// IDAT's length and type, which end the header, then data standing for pixels.
inline void png_idat_and_end(Bytes& b) {
  Bytes data;
  data.fill(kPixelBytes, kPixelByte);
  png_chunk(b, "IDAT", data.view());
  png_chunk(b, "IEND", {});
}

inline constexpr std::size_t kIdatNeeded = 8;  // its length and type

// --- every format ------------------------------------------------------------

struct Fixture {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::size_t needed;  // the header, all that precedes the pixel data: any shorter cut is refused
  std::size_t magic;   // the bytes a driver needs to see before it accepts the file
  std::string_view driver;
  ImageHeader size;
};

// One well-formed file of each kind the drivers tell apart.
inline std::vector<Fixture> valid_fixtures() {
  std::vector<Fixture> all;
  auto add = [&](std::string name, Bytes b, std::size_t needed, std::size_t magic,
                 std::string_view driver, ImageHeader size) {
    all.push_back({std::move(name), std::move(b.data()), needed, magic, driver, size});
  };
  add("BMP core header", bitmap(12, 640, 480), bitmap_needed(12), 2, "BMP", {640, 480});
  add("BMP info header", bitmap(40, 800, 600), bitmap_needed(40), 2, "BMP", {800, 600});
  add("BMP V5 top-down", bitmap(124, 1600, stored(-1200)), bitmap_needed(124), 2, "BMP",
      {1600, 1200});
  add("BMP with a palette", bitmap(40, 320, 200, 1024), bitmap_needed(40, 1024), 2, "BMP",
      {320, 200});
  add("GIF87a", gif("GIF87a", 320, 200), kGifNeeded, 6, "GIF", {320, 200});
  add("GIF89a", gif("GIF89a", 1, 1), kGifNeeded, 6, "GIF", {1, 1});
  {
    // What an animation and an edited file put before the first image, the
    // comment long enough to run past the first window.
    Bytes b;
    gif_start(b, "GIF89a", 97, 61);
    static constexpr std::uint8_t kLoop[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                             'E', '2', '.', '0', 1,   0,   0};
    gif_extension(b, 0xFF, kLoop);
    const std::vector<std::uint8_t> comment(6000, 'c');
    gif_extension(b, 0xFE, comment);
    static constexpr std::uint8_t kControl[] = {0x04, 20, 0, 0};
    gif_extension(b, 0xF9, kControl);
    const std::size_t at = gif_image(b, 97, 61);
    add("GIF89a with extensions", std::move(b), at, 6, "GIF", {97, 61});
  }

  std::size_t needed = 0;
  Bytes baseline = jpeg(0xC0, 640, 480, &needed);
  add("JPEG baseline", std::move(baseline), needed, 1, "JPEG", {640, 480});
  Bytes progressive = jpeg(0xC2, 1600, 1200, &needed);
  add("JPEG progressive", std::move(progressive), needed, 1, "JPEG", {1600, 1200});
  {
    Bytes b;
    jpeg_soi(b);
    jpeg_app0(b);
    jpeg_app(b, 0xE1, 30 * 1024);
    jpeg_dqt(b);
    b.u8(0xFF).u8(0xFF);  // fill bytes before the frame's marker
    jpeg_sof(b, 0xC0, 1024, 768);
    needed = jpeg_sos_and_data(b);
    add("JPEG with Exif before the frame", std::move(b), needed, 1, "JPEG", {1024, 768});
  }
  {
    // Bytes that are no marker between segments, as some writers leave them.
    Bytes b;
    jpeg_soi(b);
    jpeg_app0(b);
    b.u8(0x00).u8(0x00);  // stray bytes
    jpeg_dqt(b);
    b.u8(0xFF).u8(0x00).u8(0x17);  // a stuffed zero and another stray byte
    jpeg_sof(b, 0xC0, 320, 240);
    jpeg_dht(b);
    needed = jpeg_sos_and_data(b);
    add("JPEG with stray bytes between segments", std::move(b), needed, 1, "JPEG", {320, 240});
  }
  {
    Bytes b;
    jpeg_soi(b);
    jpeg_dhp(b, 1600, 1200);
    jpeg_dqt(b);
    jpeg_sof(b, 0xC5, 400, 300);  // the reduced-resolution first frame
    jpeg_dht(b);
    needed = jpeg_sos_and_data(b);
    add("JPEG hierarchical", std::move(b), needed, 1, "JPEG", {1600, 1200});
  }

  const std::string_view p4 = "P4\n640 480\n";
  add("PBM", pnm(p4), p4.size(), 2, "PPM", {640, 480});
  const std::string_view p5 = "P5\n# comment\n1600 1200\n65535\n";
  add("PGM with a comment", pnm(p5), p5.size(), 2, "PPM", {1600, 1200});
  const std::string_view p6 = "P6\r33\r17\r255\r";
  add("PPM with CR line ends", pnm(p6), p6.size(), 2, "PPM", {33, 17});
  const std::string_view p6_comment = "P6 33 17 255# the raster starts on the next line\n";
  add("PPM with a comment after the maxval", pnm(p6_comment), p6_comment.size(), 2, "PPM",
      {33, 17});

  {
    Bytes b;
    png_signature(b);
    png_ihdr(b, 640, 480);
    needed = b.size() + kIdatNeeded;
    png_idat_and_end(b);
    add("PNG", std::move(b), needed, 8, "PNG", {640, 480});
  }
  {
    Bytes b;
    png_signature(b);
    png_ihdr(b, 1, 1);
    png_text(b, 100 * 1024);
    needed = b.size() + kIdatNeeded;
    png_idat_and_end(b);
    add("PNG with a large text chunk", std::move(b), needed, 8, "PNG", {1, 1});
  }
  return all;
}

}  // namespace imaging::testing
