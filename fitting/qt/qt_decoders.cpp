/*
 * Keeps one table that says, for each picture format, which decoder takes it and what the system
 * must have for that. One lookup finds a format's row; the other asks Qt or libheif whether the
 * row's need is met and, if not, hands back the row's sentence for the user.
 */
#include "fitting/qt/qt_decoders.hpp"

#include <libheif/heif.h>

#include <QByteArray>
#include <QImageReader>
#include <array>

namespace fitting::qt {
namespace {

// Fields a row leaves out keep QtDecoder's defaults: Qt's reader and no extra need. A row that
// names a need should also carry its sentence.
constexpr std::array kDecoders{
    QtDecoder{.format = Format::bmp, .qt_name = "bmp"},
    QtDecoder{.format = Format::gif, .qt_name = "gif"},
    QtDecoder{.format = Format::jpeg, .qt_name = "jpeg", .decoder = Decoder::libjpeg},
    QtDecoder{.format = Format::netpbm, .content_picks_reader = true},
    QtDecoder{.format = Format::png, .qt_name = "png"},
    QtDecoder{
        .format = Format::webp,
        .qt_name = "webp",
        .needs = Needs::qt_plugin,
        .missing = "WebP pictures need Qt's image format plugins (qt6-image-formats-plugins)."},
    QtDecoder{
        .format = Format::tiff,
        .qt_name = "tiff",
        .inks_by_libtiff = true,
        .needs = Needs::qt_plugin,
        .missing = "TIFF pictures need Qt's image format plugins (qt6-image-formats-plugins)."},
    QtDecoder{.format = Format::heif,
              .decoder = Decoder::libheif,
              .needs = Needs::heif_hevc,
              .missing = "HEIC pictures need libheif's HEVC decoder (libde265)."},
    QtDecoder{.format = Format::avif,
              .decoder = Decoder::libheif,
              .needs = Needs::heif_av1,
              .missing = "AVIF pictures need libheif's AV1 decoder (libdav1d or libaom)."},
};

bool has(const QtDecoder& row) {
  switch (row.needs) {
    case Needs::qt_plugin:
      // Qt lists a format only if a reader for it is built in or its plugin is found.
      return QImageReader::supportedImageFormats().contains(row.qt_name);
    case Needs::heif_hevc:
      return heif_have_decoder_for_format(heif_compression_HEVC) != 0;
    case Needs::heif_av1:
      return heif_have_decoder_for_format(heif_compression_AV1) != 0;
    case Needs::nothing:
      break;
  }
  return true;
}

}  // namespace

const QtDecoder& qt_decoder(Format format) {
  // Static because a reference to it is returned, and callers such as ReaderPicture keep that
  // reference.
  static constexpr QtDecoder kContentPicks{};
  for (const QtDecoder& row : kDecoders) {
    if (row.format == format) return row;
  }
  return kContentPicks;
}

std::string qt_decoder_missing(Format format) {
  // An unlisted format gets the default row, which needs nothing, so it is never reported as
  // missing.
  const QtDecoder& row = qt_decoder(format);
  return has(row) ? std::string() : std::string(row.missing);
}

}  // namespace fitting::qt
