#include "fitting/qt/jpeg_writer.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <random>

namespace fitting::qt {
namespace {

// Qt's 32-bit pixels go to libjpeg-turbo as they lie, with no copy of them
// into 24 bits first: the JPEG is the very one the 24-bit copy gives.
TEST(JpegWriterTest, ThirtyTwoBitPixelsGiveTheSameJpegAsTheir24BitCopy) {
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
    SCOPED_TRACE(static_cast<int>(format));
    QImage image(37, 23, format);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    const auto direct = jpeg_encoded(image);
    const auto copied = jpeg_encoded(image.convertToFormat(QImage::Format_RGB888));
    ASSERT_TRUE(direct.has_value());
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(*direct, *copied);
  }
}

}  // namespace
}  // namespace fitting::qt
