#pragma once

#include <string>

#include "fitting/fitter.hpp"

// Which decoder the Linux fitter hands a picture of each format to, and what
// it needs that a system may lack, in one table (qt_decoders.cpp): Qt's image
// reader (built in or from its image format plugins), libjpeg-turbo or
// libheif.
namespace fitting::qt {

enum class Decoder {
  qt_reader,  // Qt's reader; a TIFF's inks through libtiff where it has them
  libjpeg,    // libjpeg-turbo at the smallest DCT scale that covers the fitted size
  libheif,    // decoded whole, upright, as it is opened
};

// What decoding the format needs beyond what the program is built with.
enum class Needs { nothing, qt_plugin, heif_hevc, heif_av1 };

struct QtDecoder {
  Format format = Format::unknown;
  // Qt's name for its reader and writer of the format, or whether the
  // content picks the reader (Netpbm's three kinds have one each).
  const char* qt_name = "";
  bool content_picks_reader = false;
  Decoder decoder = Decoder::qt_reader;
  // The CMYK inks of a picture with a profile go through libtiff, not Qt's
  // reader (which makes colours of them without it).
  bool inks_by_libtiff = false;
  Needs needs = Needs::nothing;
  // The sentence for the user where the system lacks what the format needs.
  const char* missing = "";
};

// The format's row; a format not listed is Qt's reader's, with Qt's name for
// no format (Qt then tells the format from the picture's bytes).
const QtDecoder& qt_decoder(Format format);

// What this system lacks to decode pictures of the format, as a sentence for
// the user; empty where it has the decoder.
std::string qt_decoder_missing(Format format);

}  // namespace fitting::qt
