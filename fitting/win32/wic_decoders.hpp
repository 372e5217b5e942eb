#pragma once

#include <windows.h>

#include "fitting/fitter.hpp"

// Which of WIC's codecs the Windows fitter hands a picture of each format to,
// and what it reads beside the pixels, in one table (wic_decoders.cpp).
namespace fitting::win32 {

// Where the picture's orientation lies.
enum class Orientation {
  upright,    // nowhere: it is stored upright
  exif,       // the Exif block of APP1 (the file's own where WIC gives none)
  first_ifd,  // the TIFF's first directory
};

// Where an HDR picture says so, besides a profile's cicp tag.
enum class HdrPlace { profile_only, heif_boxes, png_chunks };

struct WicDecoder {
  Format format = Format::unknown;
  // The container of WIC's codec: its encoder writes copies of the format,
  // and its decoder is looked for where the system may lack it.
  const GUID* container = nullptr;
  // The codec comes with only some releases of Windows or from its store:
  // the sentence for the user where the system has no decoder of it.
  const char* missing = nullptr;
  Orientation orientation = Orientation::upright;
  // The decoder may decode at 1/2, 1/4 or 1/8 of the stored size (WIC's
  // JPEG decoder on Windows does; Wine's does not).
  bool scales = false;
  // The embedded profile is read from the file's own segments where the
  // decoder gives none (Wine's gives none of a JPEG's).
  bool profile_in_segments = false;
  HdrPlace hdr = HdrPlace::profile_only;
};

// The format's row; a format not listed is WIC's to tell from the content,
// upright, its copies written as BMPs.
const WicDecoder& wic_decoder(Format format);

}  // namespace fitting::win32
