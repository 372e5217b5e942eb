/*
 * Recognises four-component JPEGs from their segment headers alone, and separately decodes such a
 * picture to raw inks and converts them row by row into an opaque sRGB image. Any step that fails
 * yields a null image, never a partial one.
 */
#include "fitting/qt/cmyk_jpeg.hpp"

#include <vector>

#include "fitting/qt/cmyk_inks.hpp"
#include "fitting/qt/jpeg_reader.hpp"
#include "imaging/image.hpp"
#include "imaging/jpeg_segments.hpp"

namespace fitting::qt {

bool is_cmyk_jpeg(std::span<const std::uint8_t> jpeg) {
  std::size_t at = 2;
  while (at < jpeg.size()) {
    const auto segment = imaging::jpeg_segment_at(jpeg, at);
    // A scan (0xDA) comes after its frame header, so reaching one first means no frame was found.
    if (!segment || segment->marker == 0xDA) return false;
    at = segment->next;
    const std::uint8_t m = segment->marker;
    // C4, C8 and CC lie in the frame range but hold Huffman tables, a reserved code and arithmetic
    // conditioning.
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    // Precision (1 byte), height (2) and width (2) precede the component count, hence index 5.
    if (frame) return segment->payload.size() >= 6 && segment->payload[5] == 4;
  }
  return false;
}

QImage cmyk_jpeg_in_srgb(std::span<const std::uint8_t> jpeg, const ColourDescription& colour,
                         Size stored_target) {
  // Any warning at all: damaged inks are no inks to turn.
  const auto decoded = decoded_jpeg(jpeg, stored_target, JpegOutput::inks, /*strict=*/true);
  if (!decoded) return {};
  const Size size = decoded->size;
  const std::vector<std::uint8_t>& cmyk = decoded->values;

  // Adobe's writers store each ink inverted (255 is none of it).
  const InksToSrgb to_srgb(colour, colour.adobe_marker ? TYPE_CMYK_8_REV : TYPE_CMYK_8);
  if (!to_srgb) return {};
  QImage image(static_cast<int>(size.width), static_cast<int>(size.height), QImage::Format_RGB32);
  if (image.isNull()) return {};
  // Ink rows are packed at width * 4 bytes; scanLine finds the image's own rows.
  for (int y = 0; y < image.height(); ++y)
    to_srgb.convert(cmyk.data() + std::size_t(y) * size.width * 4, image.scanLine(y), size.width);
  return image;
}

}  // namespace fitting::qt
