#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <vector>

namespace fitting::qt {

// The picture as a baseline JPEG of quality 90 written by libjpeg-turbo, with
// its colour at full resolution (Qt's own writer always halves it), its
// colour profile, and no Exif block (so no orientation tag: the pixels are
// upright). Nothing when libjpeg fails.
std::optional<std::vector<std::uint8_t>> jpeg_encoded(const QImage& image);

}  // namespace fitting::qt
