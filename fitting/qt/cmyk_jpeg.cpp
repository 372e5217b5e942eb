#include "fitting/qt/cmyk_jpeg.hpp"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <vector>

#include "fitting/qt/cmyk_inks.hpp"
#include "imaging/image.hpp"
#include "imaging/jpeg_segments.hpp"

namespace fitting::qt {
namespace {

struct JpegRead {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf failed{};
};

[[noreturn]] void read_failed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegRead*>(info->client_data)->failed, 1);
}
// Warnings (level -1) are counted, as libjpeg's own handler counts them, and
// nothing is printed.
void read_quiet(j_common_ptr info, int level) {
  if (level < 0) ++info->err->num_warnings;
}

// Everything that may fail in libjpeg is in here, with no objects of its own
// that a long jump would skip; the inks land in cmyk.
bool decompress(JpegRead& read, std::span<const std::uint8_t> jpeg, Size stored_target,
                std::vector<std::uint8_t>& cmyk, Size& size) {
  if (setjmp(read.failed) != 0) return false;
  jpeg_create_decompress(&read.info);
  jpeg_mem_src(&read.info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  if (jpeg_read_header(&read.info, TRUE) != JPEG_HEADER_OK) return false;
  if (read.info.num_components != 4) return false;
  read.info.out_color_space = JCS_CMYK;
  read.info.scale_num = 1;
  read.info.scale_denom = 1;
  while (read.info.scale_denom < 8 &&
         (read.info.image_width + 2 * read.info.scale_denom - 1) / (2 * read.info.scale_denom) >=
             stored_target.width &&
         (read.info.image_height + 2 * read.info.scale_denom - 1) / (2 * read.info.scale_denom) >=
             stored_target.height)
    read.info.scale_denom *= 2;
  jpeg_calc_output_dimensions(&read.info);
  if (std::uint64_t{read.info.output_width} * read.info.output_height > imaging::kMaxPixels)
    return false;
  size = {read.info.output_width, read.info.output_height};
  jpeg_start_decompress(&read.info);
  if (read.info.output_components != 4) return false;
  cmyk.resize(std::size_t{size.width} * size.height * 4);
  while (read.info.output_scanline < read.info.output_height) {
    JSAMPROW row = cmyk.data() + std::size_t{read.info.output_scanline} * size.width * 4;
    jpeg_read_scanlines(&read.info, &row, 1);
  }
  jpeg_finish_decompress(&read.info);
  // A warning means data ran out or was damaged: libjpeg filled in the rest.
  return read.errors.num_warnings == 0;
}

}  // namespace

bool is_cmyk_jpeg(std::span<const std::uint8_t> jpeg) {
  std::size_t at = 2;
  while (at < jpeg.size()) {
    const auto segment = imaging::jpeg_segment_at(jpeg, at);
    if (!segment || segment->marker == 0xDA) return false;
    at = segment->next;
    const std::uint8_t m = segment->marker;
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) return segment->payload.size() >= 6 && segment->payload[5] == 4;
  }
  return false;
}

QImage cmyk_jpeg_in_srgb(std::span<const std::uint8_t> jpeg, const ColourDescription& colour,
                         Size stored_target) {
  JpegRead read;
  read.info.err = jpeg_std_error(&read.errors);
  read.errors.error_exit = read_failed;
  read.errors.emit_message = read_quiet;
  read.info.client_data = &read;
  std::vector<std::uint8_t> cmyk;
  Size size;
  const bool decoded = decompress(read, jpeg, stored_target, cmyk, size);
  jpeg_destroy_decompress(&read.info);
  if (!decoded) return {};

  // Adobe's writers store each ink inverted (255 is none of it).
  const InksToSrgb to_srgb(colour, colour.adobe_marker ? TYPE_CMYK_8_REV : TYPE_CMYK_8);
  if (!to_srgb) return {};
  QImage image(static_cast<int>(size.width), static_cast<int>(size.height), QImage::Format_RGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < image.height(); ++y)
    to_srgb.convert(cmyk.data() + std::size_t(y) * size.width * 4, image.scanLine(y), size.width);
  return image;
}

}  // namespace fitting::qt
