#include "fitting/qt/qt_fitter.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QSize>
#include <QTransform>
#include <algorithm>
#include <cstddef>
#include <limits>
#include <mutex>

#include "fitting/bmp_writer.hpp"
#include "fitting/colour_description.hpp"
#include "fitting/fit.hpp"
#include "fitting/pixels.hpp"
#include "fitting/qt/cmyk_inks.hpp"
#include "fitting/qt/cmyk_jpeg.hpp"
#include "fitting/qt/cmyk_tiff.hpp"
#include "fitting/qt/colour_to_srgb.hpp"
#include "fitting/qt/heif_reader.hpp"
#include "fitting/qt/jpeg_data_watch.hpp"
#include "fitting/qt/jpeg_writer.hpp"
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

// The picture's pixels as the fitting port's own pixel work takes them:
// QImage's ARGB32 rows are B, G, R, A in a little-endian memory.
Pixels pixels_of(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  Pixels pixels{
      static_cast<std::uint32_t>(argb.width()), static_cast<std::uint32_t>(argb.height()), {}};
  pixels.bgra.reserve(std::size_t{pixels.width} * pixels.height * 4);
  for (int y = 0; y < argb.height(); ++y) {
    const std::uint8_t* line = argb.constScanLine(y);
    pixels.bgra.insert(pixels.bgra.end(), line, line + std::size_t{pixels.width} * 4);
  }
  return pixels;
}

std::optional<std::vector<std::uint8_t>> encoded(const QImage& image, Format format) {
  if (format == Format::jpeg) return jpeg_encoded(image);
  // Qt writes every BMP at 24 bits, which would drop the alpha.
  if (format == Format::bmp && image.hasAlphaChannel()) {
    const Pixels pixels = pixels_of(image);
    return bmp_with_alpha(pixels.width, pixels.height, pixels.bgra);
  }
  QByteArray out;
  QBuffer device(&out);
  if (!device.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&device, format_name(format));
  if (!writer.write(image)) return std::nullopt;
  return std::vector<std::uint8_t>(out.cbegin(), out.cend());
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
QImage decoded_heif(std::span<const std::uint8_t> picture, Size box, ColourDescription& colour) {
  const QImage image = read_heif(picture, colour);
  if (image.isNull()) return {};
  const Size target = fitted_size(
      {static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height())}, box);
  return smooth_scaled(image,
                       QSize(static_cast<int>(target.width), static_cast<int>(target.height)));
}

// Qt's allocation limit is one for the whole process, read by every reader on
// every thread: it is set once, on the thread that makes the first fitter
// (before any worker is started), to what the largest picture the program
// holds may take (kMaxPixels at 8 bytes a pixel, a 16-bit PNG with alpha), so
// that no decoder allocates more than that whatever its header said. Each
// picture's own size is checked against kMaxPixels before it is read. (A limit
// for each picture, set as it is read, would be another worker's limit
// meanwhile.)
void limit_qt_allocations() {
  static std::once_flag once;
  std::call_once(once, [] {
    QImageReader::setAllocationLimit(
        static_cast<int>(ceil_div(imaging::kMaxPixels * 8, std::uint64_t{1} << 20)));
  });
}

// Turned as the reader says the picture stands, mirrored first, as Qt's
// readers turn their own.
QImage upright(QImage image, QImageIOHandler::Transformations turn) {
  image = image.mirrored((turn & QImageIOHandler::TransformationMirror) != 0,
                         (turn & QImageIOHandler::TransformationFlip) != 0);
  if ((turn & QImageIOHandler::TransformationRotate90) != 0)
    image = image.transformed(QTransform().rotate(90));
  return image;
}

// Every other picture, through Qt's readers (JPEG, PNG, BMP, GIF and Netpbm
// built in; WebP and TIFF from its image format plugins); the inks of a CMYK
// JPEG or TIFF through their profile instead.
QImage decoded_by_qt(std::span<const std::uint8_t> picture, Format format, Size box,
                     const ColourDescription& colour) {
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
  const QSize scaled(static_cast<int>(target_stored.width), static_cast<int>(target_stored.height));
  const QSize upright_size(static_cast<int>(across(target_stored).width),
                           static_cast<int>(across(target_stored).height));
  QImage image;
  std::optional<QImage> inks;
  if (format == Format::jpeg && is_cmyk_jpeg(picture) && cmyk_profile_for(colour)) {
    inks = cmyk_jpeg_in_srgb(picture, colour, target_stored);
  } else if (format == Format::tiff && cmyk_profile_for(colour)) {
    inks = cmyk_tiff_in_srgb(picture, colour);
  }
  if (inks) {
    image = smooth_scaled(upright(std::move(*inks), reader.transformation()), upright_size);
  } else if (format == Format::jpeg) {
    // The JPEG reader picks libjpeg's reduction itself and smooth-scales the rest.
    reader.setScaledSize(scaled);
    const JpegDataWatch watch;
    image = reader.read();
    if (watch.data_missing()) return {};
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

QtFitter::QtFitter() { limit_qt_allocations(); }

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

unsigned QtFitter::workers() const { return workers_for_this_machine(); }

std::optional<Copy> QtFitter::fit(std::span<const std::uint8_t> picture, Format format, Size box,
                                  bool png_shown) {
  if (!takes(picture, format, std::uint64_t{std::numeric_limits<qsizetype>::max()}))
    return std::nullopt;
  ColourDescription colour;
  QImage image;
  if (format == Format::heif || format == Format::avif) {
    image = decoded_heif(picture, box, colour);
  } else {
    colour = colour_description(picture, format);
    image = decoded_by_qt(picture, format, box, colour);
  }
  if (image.isNull()) return std::nullopt;
  // After the scaling: the copy's pixels are converted, a quarter or less of
  // a camera's, and the scale averages the stored values either way.
  image = in_srgb(std::move(image), colour);
  Pixels pixels;
  const CopyForm form = copy_form(format, png_shown, [&] {
    // A format with an alpha channel says only that a pixel could be less
    // than opaque.
    if (!image.hasAlphaChannel()) return false;
    pixels = pixels_of(image);
    return has_alpha(pixels);
  });
  if (form.on_white) {
    pixels = on_white(std::move(pixels));
    QImage flat(pixels.bgra.data(), static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                static_cast<qsizetype>(pixels.width) * 4, QImage::Format_ARGB32);
    QImage copied = flat.convertToFormat(QImage::Format_RGB32);
    image = std::move(copied);
  }
  auto bytes = encoded(image, form.format);
  if (!bytes) return std::nullopt;
  return Copy{std::move(*bytes), form.format};
}

}  // namespace fitting::qt
