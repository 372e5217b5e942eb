/*
 * Keeps one constant row per picture format, so that per-format differences are data rather than
 * branches in the fitter. The fitter looks a row up by format whenever it reads orientation,
 * profile or HDR signalling, tries a scaled decode, or picks an encoder. Fields a row leaves out
 * keep the defaults of WicDecoder.
 */
#include "fitting/win32/wic_decoders.hpp"

#include <wincodec.h>

#include <array>

namespace fitting::win32 {
namespace {

// The containers of the codecs Windows installs from its store; older
// headers do not name them.
constexpr GUID kContainerWebp = {
    0xe094b0e2, 0x67f2, 0x45b3, {0xb0, 0xea, 0x11, 0x53, 0x37, 0xca, 0x7c, 0xf3}};
// Shared by the heif and avif rows, which differ only in format and in the sentence shown when no
// decoder is found.
constexpr GUID kContainerHeif = {
    0xe1e62521, 0x6787, 0x405b, {0xa3, 0x39, 0x50, 0x07, 0x15, 0xb5, 0x76, 0x3f}};

// GIF and TIFF decoders come with every release; WIC has none of Netpbm's.
constexpr std::array kDecoders{
    WicDecoder{.format = Format::bmp, .container = &GUID_ContainerFormatBmp},
    WicDecoder{.format = Format::gif, .container = &GUID_ContainerFormatGif},
    WicDecoder{.format = Format::jpeg,
               .container = &GUID_ContainerFormatJpeg,
               .orientation = Orientation::exif,
               .scales = true,
               .profile_in_segments = true},
    WicDecoder{
        .format = Format::png, .container = &GUID_ContainerFormatPng, .hdr = HdrPlace::png_chunks},
    WicDecoder{.format = Format::tiff,
               .container = &GUID_ContainerFormatTiff,
               .orientation = Orientation::first_ifd},
    WicDecoder{.format = Format::webp,
               .container = &kContainerWebp,
               .missing = "WebP pictures need the WebP Image Extensions from the Microsoft Store."},
    WicDecoder{.format = Format::heif,
               .container = &kContainerHeif,
               .missing = "HEIC pictures need the HEIF Image Extensions from the Microsoft Store.",
               .hdr = HdrPlace::heif_boxes},
    WicDecoder{.format = Format::avif,
               .container = &kContainerHeif,
               .missing = "AVIF pictures need the AV1 Video Extension from the Microsoft Store.",
               .hdr = HdrPlace::heif_boxes},
};

}  // namespace

// The reference stays valid for the whole run, since both the table and the fallback have static
// storage.
const WicDecoder& wic_decoder(Format format) {
  // With `missing` left null, missing_decoder returns an empty string for such a format without
  // probing for a codec.
  static const WicDecoder kContentTells{.container = &GUID_ContainerFormatBmp};
  for (const WicDecoder& row : kDecoders) {
    if (row.format == format) return row;
  }
  // Format::unknown, for example, matches no row and ends here.
  return kContentTells;
}

}  // namespace fitting::win32
