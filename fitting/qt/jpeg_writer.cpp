#include "fitting/qt/jpeg_writer.hpp"

#include <QByteArray>
#include <QColorSpace>
#include <QtGlobal>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// After <cstdio>: the header uses FILE without including it.
#include <jpeglib.h>

namespace fitting::qt {
namespace {

// libjpeg reports a failure by calling error_exit, which must not return.
struct JpegWrite {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf failed{};
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
};

[[noreturn]] void jpeg_failed(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegWrite*>(info->client_data)->failed, 1);
}
void jpeg_quiet(j_common_ptr) {}

// Everything that may fail in libjpeg is in here, with no objects of its own
// that a long jump would skip.
bool compress(JpegWrite& write, const QImage& pixels, const QByteArray& profile) {
  const bool grey = pixels.format() == QImage::Format_Grayscale8;
  // Qt's 32-bit pixels go to libjpeg-turbo as they lie in memory, their
  // fourth byte passed over (a JPEG's copy is opaque): no copy of them first.
  const bool four =
      pixels.format() == QImage::Format_RGB32 || pixels.format() == QImage::Format_ARGB32;
  if (setjmp(write.failed) != 0) return false;
  jpeg_create_compress(&write.info);
  jpeg_mem_dest(&write.info, &write.out, &write.out_size);
  write.info.image_width = static_cast<JDIMENSION>(pixels.width());
  write.info.image_height = static_cast<JDIMENSION>(pixels.height());
  write.info.input_components = grey ? 1 : four ? 4 : 3;
  write.info.in_color_space = grey ? JCS_GRAYSCALE
                              : four
                                  ? (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB)
                                  : JCS_RGB;
  jpeg_set_defaults(&write.info);
  jpeg_set_quality(&write.info, 90, TRUE);
  // Full-resolution colour: halving it, as Qt's writer always does, costs a
  // detailed photo more than quality 90 itself does.
  for (int c = 0; c < write.info.num_components; ++c) {
    write.info.comp_info[c].h_samp_factor = 1;
    write.info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&write.info, TRUE);
  if (!profile.isEmpty()) {
    jpeg_write_icc_profile(&write.info, reinterpret_cast<const JOCTET*>(profile.constData()),
                           static_cast<unsigned int>(profile.size()));
  }
  while (write.info.next_scanline < write.info.image_height) {
    JSAMPROW row =
        const_cast<JSAMPLE*>(pixels.constScanLine(static_cast<int>(write.info.next_scanline)));
    jpeg_write_scanlines(&write.info, &row, 1);
  }
  jpeg_finish_compress(&write.info);
  return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> jpeg_encoded(const QImage& image) {
  // A grey picture's copy stays grey: one component, a third of the bytes.
  const QImage::Format format = image.format();
  const bool as_it_is = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                        format == QImage::Format_RGB888 || format == QImage::Format_Grayscale8;
  const QImage pixels = as_it_is ? image
                                 : image.convertToFormat(format == QImage::Format_Grayscale16
                                                             ? QImage::Format_Grayscale8
                                                             : QImage::Format_RGB888);
  const QByteArray profile =
      image.colorSpace().isValid() ? image.colorSpace().iccProfile() : QByteArray();
  if (pixels.isNull()) return std::nullopt;
  JpegWrite write;
  write.info.err = jpeg_std_error(&write.errors);
  write.errors.error_exit = jpeg_failed;
  write.errors.output_message = jpeg_quiet;
  write.info.client_data = &write;
  std::optional<std::vector<std::uint8_t>> result;
  if (compress(write, pixels, profile)) result.emplace(write.out, write.out + write.out_size);
  jpeg_destroy_compress(&write.info);
  std::free(write.out);
  return result;
}

}  // namespace fitting::qt
