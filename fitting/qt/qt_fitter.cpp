#include "fitting/qt/qt_fitter.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QSize>
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

// After <cstdio>: the header uses FILE without including it.
#include <jpeglib.h>

#include "fitting/qt/heif_reader.hpp"
#include "imaging/image.hpp"

namespace fitting::qt {
namespace {

const char* format_name(Format format) {
  switch (format) {
    case Format::jpeg:
      return "jpeg";
    case Format::png:
      return "png";
    case Format::bmp:
      return "bmp";
    case Format::gif:
      return "gif";
    case Format::webp:
      return "webp";
    case Format::tiff:
      return "tiff";
    default:
      // Netpbm's three kinds have a reader each: the content picks it.
      return "";
  }
}

std::uint64_t ceil_div(std::uint64_t n, std::uint64_t d) { return (n + d - 1) / d; }

// The largest of libjpeg's reductions (1, 1/2, 1/4, 1/8) after which the
// picture still covers target on both sides: its decode never needs the
// picture at full size, and the smooth scale still has pixels to average.
std::uint32_t jpeg_reduction(Size stored, Size target) {
  std::uint32_t reduction = 1;
  while (reduction < 8 && ceil_div(stored.width, 2 * reduction) >= target.width &&
         ceil_div(stored.height, 2 * reduction) >= target.height)
    reduction *= 2;
  return reduction;
}

// libjpeg decodes whatever a cut file holds and greys out the rest, and Qt
// takes that as a picture; a copy of half a photo is no copy. The stream is
// walked by its segment lengths (an Exif thumbnail's own end marker is inside
// a segment and skipped) through the entropy-coded data, where an FF byte is
// always followed by 00 or a restart marker, to the end-of-image marker.
bool jpeg_is_whole(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  if (n < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  std::size_t at = 2;
  for (;;) {
    if (at >= n || bytes[at] != 0xFF) return false;
    while (at < n && bytes[at] == 0xFF) ++at;
    if (at >= n) return false;
    const std::uint8_t marker = bytes[at++];
    if (marker == 0xD9) return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0x00 || marker == 0xD8) return false;
    if (n - at < 2) return false;
    const std::size_t length = (std::size_t{bytes[at]} << 8) | bytes[at + 1];
    if (length < 2 || n - at < length) return false;
    at += length;
    if (marker != 0xDA) continue;
    // The scan's data runs to the first marker that is not a restart.
    for (;;) {
      while (at < n && bytes[at] != 0xFF) ++at;
      if (n - at < 2) return false;
      const std::uint8_t next = bytes[at + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
        at += next == 0xFF ? 1 : 2;
        continue;
      }
      break;
    }
  }
}

std::uint32_t le(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

// Qt's BMP reader stops at the end of a short file and hands back what it
// read, the rest of the rows left as they were. An uncompressed BMP shows
// whether its rows are all there: the header gives where they start, how long
// each is and how many there are. RLE rows carry their own lengths, and a cut
// one is not told apart here.
bool bmp_is_whole(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 26) return false;
  const std::uint64_t pixels_at = le(bytes, 10, 4);
  const std::uint32_t header = le(bytes, 14, 4);
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  std::uint32_t bits = 0;
  std::uint32_t compression = 0;
  if (header == 12) {
    width = le(bytes, 18, 2);
    height = le(bytes, 20, 2);
    bits = le(bytes, 24, 2);
  } else {
    if (header < 40 || bytes.size() < 34) return false;
    width = le(bytes, 18, 4);
    const auto rows = static_cast<std::int32_t>(le(bytes, 22, 4));
    // A negative height marks rows stored top first.
    height = static_cast<std::uint64_t>(rows < 0 ? -std::int64_t{rows} : std::int64_t{rows});
    bits = le(bytes, 28, 2);
    compression = le(bytes, 30, 4);
  }
  constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;
  if (compression == kRle8 || compression == kRle4) return pixels_at < bytes.size();
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
    return false;
  if (width > (std::uint64_t{1} << 31) || height > (std::uint64_t{1} << 31)) return false;
  const std::uint64_t row = (width * bits + 31) / 32 * 4;
  return pixels_at + row * height <= bytes.size();
}

// libjpeg reports a failure by calling error_exit, which must not return.
struct JpegWrite {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf failed{};
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
};

[[noreturn]] void jpeg_failed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegWrite*>(info->client_data)->failed, 1);
}
void jpeg_quiet(j_common_ptr) {}

// Everything that may fail in libjpeg is in here, with no objects of its own
// that a long jump would skip.
bool compress(JpegWrite& write, const QImage& rgb, const QByteArray& profile) {
  if (setjmp(write.failed) != 0) return false;
  jpeg_create_compress(&write.info);
  jpeg_mem_dest(&write.info, &write.out, &write.out_size);
  write.info.image_width = static_cast<JDIMENSION>(rgb.width());
  write.info.image_height = static_cast<JDIMENSION>(rgb.height());
  write.info.input_components = 3;
  write.info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&write.info);
  jpeg_set_quality(&write.info, 90, TRUE);
  // Full-resolution colour: halving it, as Qt's writer always does, costs a
  // detailed photo more than quality 90 itself does.
  for (int c = 0; c < write.info.num_components; ++c) {
    write.info.comp_info[c].h_samp_factor = 1;
    write.info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&write.info, TRUE);
  if (!profile.isEmpty()) {
    jpeg_write_icc_profile(&write.info, reinterpret_cast<const JOCTET*>(profile.constData()),
                           static_cast<unsigned int>(profile.size()));
  }
  while (write.info.next_scanline < write.info.image_height) {
    JSAMPROW row =
        const_cast<JSAMPLE*>(rgb.constScanLine(static_cast<int>(write.info.next_scanline)));
    jpeg_write_scanlines(&write.info, &row, 1);
  }
  jpeg_finish_compress(&write.info);
  return true;
}

// A baseline JPEG of quality 90, with the picture's colour profile and no
// Exif block (so no orientation tag: the pixels are upright).
std::optional<std::vector<std::uint8_t>> jpeg_encoded(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const QByteArray profile =
      image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
  if (rgb.isNull()) return std::nullopt;
  JpegWrite write;
  write.info.err = jpeg_std_error(&write.errors);
  write.errors.error_exit = jpeg_failed;
  write.errors.output_message = jpeg_quiet;
  write.info.client_data = &write;
  std::optional<std::vector<std::uint8_t>> result;
  if (compress(write, rgb, profile)) result.emplace(write.out, write.out + write.out_size);
  jpeg_destroy_compress(&write.info);
  std::free(write.out);
  return result;
}

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Qt writes every BMP at 24 bits, which would drop the alpha. A picture with
// alpha becomes a 32-bit BMP with a BITMAPV4HEADER whose masks name the alpha
// byte, as Windows and ImageMagick read it; rows bottom first, each pixel
// B, G, R, A, which is QImage's ARGB32 in a little-endian memory.
std::optional<std::vector<std::uint8_t>> bmp_with_alpha(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  if (argb.isNull()) return std::nullopt;
  constexpr std::uint32_t kFileHeader = 14, kInfoHeader = 108;
  const auto width = static_cast<std::uint32_t>(argb.width());
  const auto height = static_cast<std::uint32_t>(argb.height());
  const std::uint64_t pixels = std::uint64_t{width} * height * 4;
  if (pixels > 0xFFFFFFFFu - kFileHeader - kInfoHeader) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(kFileHeader + kInfoHeader + pixels);
  out.push_back('B');
  out.push_back('M');
  put_le(out, static_cast<std::uint32_t>(kFileHeader + kInfoHeader + pixels), 4);
  put_le(out, 0, 4);                          // reserved
  put_le(out, kFileHeader + kInfoHeader, 4);  // where the pixels start
  put_le(out, kInfoHeader, 4);
  put_le(out, width, 4);
  put_le(out, height, 4);
  put_le(out, 1, 2);   // planes
  put_le(out, 32, 2);  // bits a pixel
  put_le(out, 3, 4);   // BI_BITFIELDS
  put_le(out, static_cast<std::uint32_t>(pixels), 4);
  put_le(out, 2835, 4);  // 72 dpi across
  put_le(out, 2835, 4);  // and down
  put_le(out, 0, 4);     // colours used
  put_le(out, 0, 4);     // colours important
  for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
    put_le(out, mask, 4);
  put_le(out, 0x73524742, 4);             // 'sRGB'
  out.resize(kFileHeader + kInfoHeader);  // the endpoints and gammas, unused with sRGB
  for (int row = argb.height() - 1; row >= 0; --row) {
    const std::uint8_t* line = argb.constScanLine(row);
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto pixel = reinterpret_cast<const QRgb*>(line)[x];
      out.push_back(static_cast<std::uint8_t>(qBlue(pixel)));
      out.push_back(static_cast<std::uint8_t>(qGreen(pixel)));
      out.push_back(static_cast<std::uint8_t>(qRed(pixel)));
      out.push_back(static_cast<std::uint8_t>(qAlpha(pixel)));
    }
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> encoded(const QImage& image, Format format) {
  if (format == Format::jpeg) return jpeg_encoded(image);
  if (format == Format::bmp && image.hasAlphaChannel()) return bmp_with_alpha(image);
  QByteArray out;
  QBuffer device(&out);
  if (!device.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&device, format_name(format));
  if (!writer.write(image)) return std::nullopt;
  return std::vector<std::uint8_t>(out.cbegin(), out.cend());
}

// Whether any pixel is less than opaque: a format with an alpha channel says
// only that it could be.
bool has_transparency(const QImage& image) {
  if (!image.hasAlphaChannel()) return false;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(line[x]) != 255) return true;
    }
  }
  return false;
}

// The picture laid on white, for a JPEG, which has no transparency: each
// colour weighted by its alpha, the rest white.
QImage on_white(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  QImage out(argb.size(), QImage::Format_RGB32);
  if (argb.isNull() || out.isNull()) return {};
  const auto blend = [](int colour, int alpha) {
    return (colour * alpha + 255 * (255 - alpha) + 127) / 255;
  };
  for (int y = 0; y < argb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      const int alpha = qAlpha(in[x]);
      line[x] =
          qRgb(blend(qRed(in[x]), alpha), blend(qGreen(in[x]), alpha), blend(qBlue(in[x]), alpha));
    }
  }
  out.setColorSpace(image.colorSpace());
  return out;
}

// Qt 6.4 squares the alpha of 16-bit pictures when it premultiplies them for
// the smooth scale; at 8 bits it does not.
QImage smooth_scaled(QImage image, const QSize& size) {
  if (image.depth() > 32)
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (!image.isNull() && image.size() != size)
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

// A HEIF or AVIF picture: libheif hands it over upright and at full size.
QImage decoded_heif(std::span<const std::uint8_t> picture, Size box) {
  const QImage image = read_heif(picture);
  if (image.isNull()) return {};
  const Size target = fitted_size(
      {static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height())}, box);
  return smooth_scaled(image,
                       QSize(static_cast<int>(target.width), static_cast<int>(target.height)));
}

// Every other picture, through Qt's readers (JPEG, PNG, BMP, GIF and Netpbm
// built in; WebP and TIFF from its image format plugins).
QImage decoded_by_qt(std::span<const std::uint8_t> picture, Format format, Size box) {
  // The reader decodes straight from the file's bytes: no copy of them.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(picture.data()),
                                             static_cast<qsizetype>(picture.size()));
  QBuffer device(&bytes);
  if (!device.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&device, format_name(format));
  reader.setDecideFormatFromContent(format == Format::netpbm);
  reader.setAutoTransform(true);

  const QSize size = reader.size();
  if (size.width() <= 0 || size.height() <= 0) return {};
  const Size stored{static_cast<std::uint32_t>(size.width()),
                    static_cast<std::uint32_t>(size.height())};
  // The reader scales the picture as stored and turns it afterwards; the
  // fitted size is that of the upright picture.
  const bool turned = (reader.transformation() & QImageIOHandler::TransformationRotate90) != 0;
  const auto across = [turned](Size s) { return turned ? Size{s.height, s.width} : s; };
  const Size target_stored = across(fitted_size(across(stored), box));

  const std::uint32_t reduction =
      format == Format::jpeg ? jpeg_reduction(stored, target_stored) : 1;
  const std::uint64_t decoded =
      ceil_div(stored.width, reduction) * ceil_div(stored.height, reduction);
  if (decoded > imaging::kMaxPixels) return {};
  // Qt's own limit, in MiB, at 8 bytes a pixel (a 16-bit PNG with alpha): a
  // header that lies about the size is stopped there too.
  reader.setAllocationLimit(static_cast<int>(ceil_div(decoded * 8, std::uint64_t{1} << 20)));
  const QSize scaled(static_cast<int>(target_stored.width), static_cast<int>(target_stored.height));
  QImage image;
  if (format == Format::jpeg) {
    // The JPEG reader picks libjpeg's reduction itself and smooth-scales the rest.
    reader.setScaledSize(scaled);
    image = reader.read();
  } else {
    image = smooth_scaled(reader.read(), scaled);
  }
  const Size target = across(target_stored);
  if (image.isNull() || image.width() != static_cast<int>(target.width) ||
      image.height() != static_cast<int>(target.height))
    return {};
  return image;
}

}  // namespace

std::string QtFitter::missing_decoder(Format format) const {
  switch (format) {
    case Format::webp:
    case Format::tiff:
      return QImageReader::supportedImageFormats().contains(format_name(format))
                 ? std::string()
                 : std::string(format == Format::webp ? "WebP" : "TIFF") +
                       " pictures need Qt's image format plugins (qt6-image-formats-plugins).";
    case Format::heif:
    case Format::avif:
      return heif_decoder_missing(format);
    default:
      return {};
  }
}

unsigned QtFitter::workers() const {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

std::optional<Copy> QtFitter::fit(std::span<const std::uint8_t> picture, Format format, Size box,
                                  bool png_shown) {
  if (format == Format::unknown || format == Format::wbmp || picture.empty() ||
      picture.size() > std::size_t{std::numeric_limits<qsizetype>::max()})
    return std::nullopt;
  if (format == Format::jpeg && !jpeg_is_whole(picture)) return std::nullopt;
  if (format == Format::bmp && !bmp_is_whole(picture)) return std::nullopt;
  QImage image = format == Format::heif || format == Format::avif
                     ? decoded_heif(picture, box)
                     : decoded_by_qt(picture, format, box);
  if (image.isNull()) return std::nullopt;
  Format made = format;
  if (!keeps_its_format(format, png_shown)) {
    const bool transparent = has_transparency(image);
    made = transparent && png_shown ? Format::png : Format::jpeg;
    if (transparent && made == Format::jpeg) image = on_white(image);
  }
  auto bytes = encoded(image, made);
  if (!bytes) return std::nullopt;
  return Copy{std::move(*bytes), made};
}

}  // namespace fitting::qt
