// Where each format keeps what its values mean (its file in imaging/formats/
// names the place):
// - JPEG: APP2 segments "ICC_PROFILE\0", a sequence number and a count
//   before each part of the profile (ICC.1, annex B.4); APP14 "Adobe" for
//   inverted CMYK.
// - PNG: iCCP (a name, a compression method and the zlib-compressed
//   profile), sRGB, cHRM (eight numbers over 100,000) and gAMA (PNG second
//   edition, 11.3.3), and cICP (H.273's code points, a byte each: PNG third
//   edition, 11.3.2.6).
// - WebP: the ICCP chunk of the RIFF container.
// - TIFF: tag 34675 of the first directory, of type UNDEFINED.
#include "fitting/colour_description.hpp"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "fitting/jpeg_colour.hpp"
#include "imaging/formats/format_table.hpp"

namespace fitting {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Reads without a bounds check: the caller must know that four bytes are there from at on. The
// same holds for le32.
std::uint32_t be32(Bytes b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

// The length is compared first, so memcmp never reads past a short b.
bool starts_with(Bytes b, std::string_view text) {
  return b.size() >= text.size() && std::memcmp(b.data(), text.data(), text.size()) == 0;
}

void from_jpeg(Bytes file, ColourDescription& description) {
  JpegColour colour = jpeg_colour(file);
  description.icc = std::move(colour.icc);
  description.adobe_marker = colour.adobe_marker;
}

// Inflates a zlib stream, giving nothing where it is damaged or would be
// longer than the largest profile.
std::vector<std::uint8_t> inflated(Bytes compressed) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return {};
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[16384];
  stream.next_in = const_cast<Bytef*>(compressed.data());
  // avail_in is a uInt, so a longer span is clamped rather than wrapped to a small length.
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(compressed.size(), UINT32_MAX));
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    const std::size_t made = sizeof chunk - stream.avail_out;
    // Checked before the chunk is added, so out never passes the limit. The error status makes the
    // return below give nothing instead of a truncated profile.
    if (out.size() + made > kLargestProfile) {
      status = Z_MEM_ERROR;
      break;
    }
    out.insert(out.end(), chunk, chunk + made);
    if (status == Z_OK && made == 0 && stream.avail_in == 0) break;  // cut short
  }
  inflateEnd(&stream);
  // Output counts only if the stream reached its own end; what a damaged or cut stream gave before
  // that is dropped.
  return status == Z_STREAM_END ? out : std::vector<std::uint8_t>{};
}

void read_png_chunks(Bytes file, ColourDescription& description) {
  constexpr std::size_t kSignature = 8;
  if (file.size() < kSignature) return;
  std::size_t at = kSignature;
  while (file.size() - at >= 12) {
    const std::uint32_t length = be32(file, at);
    if (length > file.size() - at - 12) return;
    const Bytes type = file.subspan(at + 4, 4);
    const Bytes data = file.subspan(at + 8, length);
    at += 12 + std::size_t{length};
    if (starts_with(type, "IDAT") || starts_with(type, "IEND")) return;
    if (starts_with(type, "iCCP")) {
      // A name of 1 to 79 bytes, its end, the method (0: zlib), the profile.
      const auto end = std::find(data.begin(), data.end(), std::uint8_t{0});
      const auto name_length = static_cast<std::size_t>(end - data.begin());
      if (name_length == 0 || name_length > 79 || data.size() < name_length + 2 ||
          data[name_length + 1] != 0)
        continue;
      description.icc = inflated(data.subspan(name_length + 2));
    } else if (starts_with(type, "cICP") && length == 4) {
      description.coded = CodedColour{data[0], data[1]};
    } else if (starts_with(type, "sRGB") && length == 1) {
      description.srgb = true;
    } else if (starts_with(type, "gAMA") && length == 4) {
      const std::uint32_t gamma = be32(data, 0);
      if (gamma > 0) description.encoding_gamma = gamma / 100000.0;
    } else if (starts_with(type, "cHRM") && length == 32) {
      Chromaticities c;
      double* values[] = {&c.white[0], &c.white[1], &c.red[0],  &c.red[1],
                          &c.green[0], &c.green[1], &c.blue[0], &c.blue[1]};
      for (std::size_t i = 0; i < 8; ++i) *values[i] = be32(data, 4 * i) / 100000.0;
      description.chromaticities = c;
    }
  }
}

// Whether a gAMA and cHRM say sRGB the way writers said it before PNG had an
// sRGB chunk, and the way ImageMagick still says it: a gamma of 1/2.2
// (45455) and sRGB's primaries and white, or no cHRM. Such values are sRGB's
// own, not a pure power curve: taking them as one moves the shadows. The
// tolerances are libpng's, which reads these chunks as sRGB too: the gamma
// times 2.2 within 5 % of 1, each chromaticity within 0.001.
bool says_srgb_the_old_way(const ColourDescription& description) {
  if (!description.encoding_gamma) return false;
  const double display = *description.encoding_gamma * 2.2;
  if (display < 0.95 || display > 1.05) return false;
  const auto& c = description.chromaticities;
  if (!c) return true;
  constexpr Chromaticities kSrgb{{0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
  const auto near = [](const std::array<double, 2>& a, const std::array<double, 2>& b) {
    return std::fabs(a[0] - b[0]) <= 0.001 && std::fabs(a[1] - b[1]) <= 0.001;
  };
  return near(c->white, kSrgb.white) && near(c->red, kSrgb.red) && near(c->green, kSrgb.green) &&
         near(c->blue, kSrgb.blue);
}

void from_png(Bytes file, ColourDescription& description) {
  read_png_chunks(file, description);
  if (description.icc.empty() && says_srgb_the_old_way(description)) {
    description.srgb = true;
    description.encoding_gamma.reset();
    description.chromaticities.reset();
  }
}

std::uint32_t le32(Bytes b, std::size_t at) {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}

void from_riff(Bytes file, ColourDescription& description) {
  if (file.size() < 12 || !starts_with(file, "RIFF") || !starts_with(file.subspan(8), "WEBP"))
    return;
  std::size_t at = 12;
  // Each chunk: its kind, its length, its bytes.
  while (file.size() - at >= 8) {
    const std::uint32_t length = le32(file, at + 4);
    if (length > file.size() - at - 8) return;
    if (starts_with(file.subspan(at), "ICCP")) {
      if (length > kLargestProfile) return;
      const Bytes profile = file.subspan(at + 8, length);
      description.icc.assign(profile.begin(), profile.end());
      return;
    }
    // Chunks are padded to an even length.
    at += 8 + std::size_t{length} + (length & 1);
    if (at > file.size()) return;
  }
}

void from_tiff(Bytes file, ColourDescription& description) {
  if (file.size() < 8) return;
  const bool little = file[0] == 'I' && file[1] == 'I';
  if (!little && !(file[0] == 'M' && file[1] == 'M')) return;
  const auto u16 = [&](std::size_t at) {
    return little ? static_cast<std::uint32_t>(file[at] | (file[at + 1] << 8))
                  : static_cast<std::uint32_t>((file[at] << 8) | file[at + 1]);
  };
  const auto u32 = [&](std::size_t at) { return little ? le32(file, at) : be32(file, at); };
  if (u16(2) != 42) return;
  const std::uint32_t directory = u32(4);
  // The directory cannot lie inside the 8-byte header, and its two-byte entry count must fit in
  // the file.
  if (directory < 8 || directory > file.size() - 2) return;
  const std::uint32_t entries = u16(directory);
  constexpr std::uint32_t kIccTag = 34675, kUndefined = 7;
  // Dividing the space left by the 12 bytes of an entry bounds the loop, so the entry reads below
  // stay within the file.
  if (entries > (file.size() - directory - 2) / 12) return;
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + std::size_t{12} * i;
    if (u16(entry) != kIccTag || u16(entry + 2) != kUndefined) continue;
    const std::uint32_t count = u32(entry + 4);
    const std::uint32_t offset = u32(entry + 8);
    // Values of up to 4 bytes sit in the entry itself instead of at an offset, so such a count is
    // refused. The offset is compared with the size before it is subtracted from it.
    if (count <= 4 || count > kLargestProfile || offset > file.size() ||
        count > file.size() - offset)
      return;
    const Bytes profile = file.subspan(offset, count);
    description.icc.assign(profile.begin(), profile.end());
    return;
  }
}

}  // namespace

ColourDescription colour_description(std::span<const std::uint8_t> file, imaging::Format format) {
  ColourDescription description;
  const imaging::KnownFormat* known = imaging::known_format(format);
  switch (known != nullptr ? known->colour : imaging::ColourPlace::none) {
    case imaging::ColourPlace::jpeg_segments:
      from_jpeg(file, description);
      break;
    case imaging::ColourPlace::png_chunks:
      from_png(file, description);
      break;
    case imaging::ColourPlace::riff_iccp:
      from_riff(file, description);
      break;
    case imaging::ColourPlace::tiff_directory:
      from_tiff(file, description);
      break;
    case imaging::ColourPlace::heif_boxes:  // the HEIF decoder reads them itself
    case imaging::ColourPlace::none:
      break;
  }
  return description;
}

}  // namespace fitting
