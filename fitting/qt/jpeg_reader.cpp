#include "fitting/qt/jpeg_reader.hpp"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>

#include "imaging/image.hpp"

namespace fitting::qt {
namespace {

struct JpegRead {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf failed{};
  // Warnings that say the data ended before the pixels did: a scan cut
  // short, or a frame that claims more rows than its scans hold. Other
  // warnings (bytes between segments, which cameras write) lose no pixels.
  int data_missing = 0;
};

[[noreturn]] void read_failed(j_common_ptr info) {
  std::longjmp(static_cast<JpegRead*>(info->client_data)->failed, 1);
}

// Warnings (level -1) are counted, as libjpeg's own handler counts them, and
// nothing is printed.
void read_quiet(j_common_ptr info, int level) {
  if (level >= 0) return;
  ++info->err->num_warnings;
  const int code = info->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)
    ++static_cast<JpegRead*>(info->client_data)->data_missing;
}

// Everything that may fail in libjpeg is in here, with no objects of its own
// that a long jump would skip.
bool decompress(JpegRead& read, std::span<const std::uint8_t> jpeg, Size stored_target,
                JpegOutput output, DecodedJpeg& decoded) {
  if (setjmp(read.failed) != 0) return false;
  jpeg_create_decompress(&read.info);
  jpeg_mem_src(&read.info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  if (jpeg_read_header(&read.info, TRUE) != JPEG_HEADER_OK) return false;
  const int components = read.info.num_components;
  if (output == JpegOutput::inks) {
    if (components != 4) return false;
    read.info.out_color_space = JCS_CMYK;
  } else {
    if (components != 1 && components != 3) return false;
    read.info.out_color_space = JCS_EXT_BGRA;
  }
  decoded.grey = components == 1;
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
  decoded.size = {read.info.output_width, read.info.output_height};
  jpeg_start_decompress(&read.info);
  if (read.info.output_components != 4) return false;
  const std::size_t row_bytes = std::size_t{decoded.size.width} * 4;
  decoded.values.resize(row_bytes * decoded.size.height);
  while (read.info.output_scanline < read.info.output_height) {
    JSAMPROW rows[4];
    const JDIMENSION left = read.info.output_height - read.info.output_scanline;
    const JDIMENSION asked = left < 4 ? left : 4;
    for (JDIMENSION i = 0; i < asked; ++i)
      rows[i] = decoded.values.data() + (read.info.output_scanline + i) * row_bytes;
    if (jpeg_read_scanlines(&read.info, rows, asked) == 0) return false;
  }
  jpeg_finish_decompress(&read.info);
  return true;
}

}  // namespace

std::optional<DecodedJpeg> decoded_jpeg(std::span<const std::uint8_t> jpeg, Size stored_target,
                                        JpegOutput output, bool strict) {
  JpegRead read;
  read.info.err = jpeg_std_error(&read.errors);
  read.errors.error_exit = read_failed;
  read.errors.emit_message = read_quiet;
  read.info.client_data = &read;
  DecodedJpeg decoded;
  const bool whole = decompress(read, jpeg, stored_target, output, decoded);
  jpeg_destroy_decompress(&read.info);
  if (!whole || read.data_missing > 0 || (strict && read.errors.num_warnings > 0))
    return std::nullopt;
  return decoded;
}

}  // namespace fitting::qt
