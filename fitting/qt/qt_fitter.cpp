#include "fitting/qt/qt_fitter.hpp"

#include <malloc.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QSize>
#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include "fitting/colour_description.hpp"
#include "fitting/fit.hpp"
#include "fitting/hdr_to_sdr.hpp"
#include "fitting/pixels.hpp"
#include "fitting/qt/cmyk_inks.hpp"
#include "fitting/qt/cmyk_jpeg.hpp"
#include "fitting/qt/cmyk_tiff.hpp"
#include "fitting/qt/colour_to_srgb.hpp"
#include "fitting/qt/heif_reader.hpp"
#include "fitting/qt/jpeg_reader.hpp"
#include "fitting/qt/jpeg_writer.hpp"
#include "fitting/qt/qt_decoders.hpp"
#include "imaging/image.hpp"

namespace fitting::qt {
namespace {

std::uint64_t ceil_div(std::uint64_t n, std::uint64_t d) { return (n + d - 1) / d; }

bool is_grey(QImage::Format format) {
  return format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16;
}

// The picture's pixels as the fitting takes them: QImage's ARGB32 and RGB32
// rows are B, G, R, A in a little-endian memory (RGB32's A always 255).
Pixels pixels_of(const QImage& image) {
  const QImage argb =
      image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
          ? image
          : image.convertToFormat(QImage::Format_ARGB32);
  Pixels pixels{
      static_cast<std::uint32_t>(argb.width()), static_cast<std::uint32_t>(argb.height()), {}};
  pixels.bgra.reserve(std::size_t{pixels.width} * pixels.height * 4);
  for (int y = 0; y < argb.height(); ++y) {
    const std::uint8_t* line = argb.constScanLine(y);
    pixels.bgra.insert(pixels.bgra.end(), line, line + std::size_t{pixels.width} * 4);
  }
  return pixels;
}

// A colour picture of 16 bits a channel whose values are HDR's, turned into
// sRGB's from its 16 bits (RGBA64's rows are R, G, B, A of 16 bits), as
// ARGB32. (A grey one of 16 bits is turned from its 8, through the colour
// step.)
QImage in_sdr(QImage image, HdrColour hdr) {
  const bool alpha = image.hasAlphaChannel();
  image.convertTo(QImage::Format_RGBA64);
  QImage turned(image.size(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull() || turned.isNull()) return {};
  HdrToSdr turning(hdr, 16);
  const auto width = static_cast<std::uint32_t>(image.width());
  const auto row = [&image](int y) {
    return reinterpret_cast<const std::uint16_t*>(image.constScanLine(y));
  };
  for (int y = 0; y < image.height(); ++y) turning.see(row(y), width, 4);
  for (int y = 0; y < image.height(); ++y) turning.turn(row(y), width, 4, turned.scanLine(y));
  return turned;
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

// A worker's buffers (a photo's pixels decoded, resampled and encoded) stay
// with the C library for its next picture rather than going back to the
// system and coming back page by page, zeroed. Set once, before any worker
// starts; the fitter hands the memory back when it goes.
void keep_workers_buffers() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
  });
}

// The turn Qt's reader names for a picture, as Exif numbers it.
int exif_orientation_of(QImageIOHandler::Transformations turn) {
  // Indexed by Qt's flags: mirror 1, flip 2, a quarter turn clockwise 4,
  // the turn after the mirroring.
  constexpr int kExif[] = {1, 2, 4, 3, 6, 7, 5, 8};
  return kExif[static_cast<unsigned>(turn) & 7u];
}

// What a picture in Qt's hands shares, whoever decoded it: its colours as
// its file describes them, turned into sRGB by Little CMS, and its copy
// written by Qt's writers or, a JPEG, by libjpeg-turbo.
class QtPicture : public OpenedPicture {
 public:
  void into_srgb(Pixels& pixels) override {
    switch (in_srgb(pixels, colour_)) {
      case Turned::into_grey:
        grey_ = true;
        break;
      case Turned::into_srgb:
        grey_ = false;
        break;
      case Turned::not_at_all:
        break;
    }
  }

  std::optional<std::vector<std::uint8_t>> encoded(const Pixels& pixels, Format format,
                                                   bool transparent) override {
    QImage image(pixels.bgra.data(), static_cast<int>(pixels.width),
                 static_cast<int>(pixels.height), static_cast<qsizetype>(pixels.width) * 4,
                 transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A grey picture's copy stays grey: one channel, a third of the bytes.
    if (grey_ && !transparent) image = image.convertToFormat(QImage::Format_Grayscale8);
    if (format == Format::jpeg) return jpeg_encoded(image);
    QByteArray out;
    QBuffer device(&out);
    if (!device.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&device, qt_decoder(format).qt_name);
    if (!writer.write(image)) return std::nullopt;
    return std::vector<std::uint8_t>(out.cbegin(), out.cend());
  }

 protected:
  // Given out as decoded: the fitting resamples it, the same way on every
  // system.
  std::optional<Pixels> given(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    grey_ = is_grey(image.format());
    return pixels_of(image);
  }
  std::optional<Pixels> given(std::optional<DecodedJpeg> jpeg) {
    if (!jpeg) return std::nullopt;
    grey_ = jpeg->grey;
    return Pixels{jpeg->size.width, jpeg->size.height, std::move(jpeg->values)};
  }

  ColourDescription colour_;

 private:
  // Whether the copy may be one channel of grey: Qt gave the pixels as grey,
  // or a grey profile turned them into grey.
  bool grey_ = false;
};

// A HEIF or AVIF picture: libheif hands it over upright and at full size,
// decoded as it is opened.
class HeifPicture final : public QtPicture {
 public:
  explicit HeifPicture(std::span<const std::uint8_t> picture)
      : image_(read_heif(picture, colour_)) {}
  bool read() const { return !image_.isNull(); }
  Size stored() const override {
    return {static_cast<std::uint32_t>(image_.width()),
            static_cast<std::uint32_t>(image_.height())};
  }
  int orientation() const override { return 1; }
  std::optional<Pixels> decoded(Size) override { return given(std::exchange(image_, QImage())); }

 private:
  QImage image_;
};

// Every other picture, through Qt's readers (JPEG, PNG, BMP, GIF and Netpbm
// built in; WebP and TIFF from its image format plugins); the inks of a CMYK
// JPEG or TIFF through their profile instead.
class ReaderPicture final : public QtPicture {
 public:
  // The reader decodes straight from the file's bytes: no copy of them.
  ReaderPicture(std::span<const std::uint8_t> picture, Format format)
      : picture_(picture),
        decoder_(qt_decoder(format)),
        bytes_(QByteArray::fromRawData(reinterpret_cast<const char*>(picture.data()),
                                       static_cast<qsizetype>(picture.size()))),
        device_(&bytes_) {
    colour_ = colour_description(picture, format);
  }

  bool read() {
    if (!device_.open(QIODevice::ReadOnly)) return false;
    reader_.setDevice(&device_);
    reader_.setFormat(decoder_.qt_name);
    reader_.setDecideFormatFromContent(decoder_.content_picks_reader);
    // The pixels are turned once fitted, fewer by far.
    reader_.setAutoTransform(false);
    const QSize size = reader_.size();
    if (size.width() <= 0 || size.height() <= 0) return false;
    stored_ = {static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height())};
    orientation_ = exif_orientation_of(reader_.transformation());
    return true;
  }
  Size stored() const override { return stored_; }
  int orientation() const override { return orientation_; }

  std::optional<Pixels> decoded(Size target) override {
    // A JPEG is decoded by libjpeg at the reduction it allows, its inks
    // through their profile.
    if (decoder_.decoder == Decoder::libjpeg) {
      if (!is_cmyk_jpeg(picture_)) return given(decoded_jpeg(picture_, target, JpegOutput::bgra));
      if (cmyk_profile_for(colour_)) return given(cmyk_jpeg_in_srgb(picture_, colour_, target));
    }
    // The rest whole, inks without a profile as Qt's reader makes colours of
    // them.
    if (std::uint64_t{stored_.width} * stored_.height > imaging::kMaxPixels) return std::nullopt;
    if (decoder_.inks_by_libtiff && cmyk_profile_for(colour_)) {
      if (auto inks = cmyk_tiff_in_srgb(picture_, colour_)) return given(*inks);
    }
    QImage image = reader_.read();
    const auto hdr = hdr_colour_of(colour_);
    if (hdr && image.depth() > 32) {
      // An HDR picture's 16 bits are turned before they become 8.
      image = in_sdr(std::move(image), *hdr);
      colour_ = ColourDescription{};
      colour_.srgb = true;
    }
    return given(image);
  }

 private:
  std::span<const std::uint8_t> picture_;
  const QtDecoder& decoder_;
  QByteArray bytes_;
  QBuffer device_;
  QImageReader reader_;
  Size stored_;
  int orientation_ = 1;
};

}  // namespace

QtFitter::QtFitter() {
  limit_qt_allocations();
  keep_workers_buffers();
}

QtFitter::~QtFitter() { malloc_trim(0); }

std::string QtFitter::missing_decoder(Format format) const { return qt_decoder_missing(format); }

unsigned QtFitter::workers() const { return kMostWorkers; }

std::uint64_t QtFitter::most_bytes() const {
  return std::uint64_t{std::numeric_limits<qsizetype>::max()};
}

std::unique_ptr<OpenedPicture> QtFitter::open(std::span<const std::uint8_t> picture,
                                              Format format) {
  if (qt_decoder(format).decoder == Decoder::libheif) {
    auto heif = std::make_unique<HeifPicture>(picture);
    if (!heif->read()) return nullptr;
    return heif;
  }
  auto read = std::make_unique<ReaderPicture>(picture, format);
  if (!read->read()) return nullptr;
  return read;
}

}  // namespace fitting::qt
