#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "imaging/format.hpp"
#include "imaging/header_drivers.hpp"

namespace imaging {

// Where a format's file says what its values mean (its ICC profile and the
// like), for the fitting's colour reader.
enum class ColourPlace {
  none,            // nothing: its values are sRGB's
  jpeg_segments,   // APP2 "ICC_PROFILE" segments, APP14 "Adobe"
  png_chunks,      // iCCP, sRGB, cHRM, gAMA, cICP
  riff_iccp,       // the ICCP chunk of a RIFF container
  tiff_directory,  // tag 34675 of the first directory
  heif_boxes,      // the "colr" boxes, which the HEIF decoder reads itself
};

// All the program knows of one picture format, given by the format's own file
// in imaging/formats/ and listed once in the format table
// (format_table.hpp). What the game does with the format is the game's
// (game/pictures.hpp), and how each system decodes it its fitter's.
struct KnownFormat {
  Format format = Format::unknown;
  // The extensions (in lower case) of files of the format.
  std::span<const std::string_view> extensions;
  // The survey's reader of the format's header, where it reads one: the
  // survey learns the picture's size from it.
  const HeaderDriver& (*header)() = nullptr;
  // The test by which the survey tells a form it reads no header of, from no
  // more than the first kOtherFormPrefix bytes of a file.
  bool (*sniff)(std::span<const std::uint8_t> start) = nullptr;
  ColourPlace colour = ColourPlace::none;
};

}  // namespace imaging
