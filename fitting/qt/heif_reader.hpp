#pragma once

#include <QImage>
#include <cstdint>
#include <span>

namespace fitting::qt {

// The primary picture of a HEIF or AVIF file, decoded by libheif, upright (its
// rotation and mirroring applied) and cropped as the file says, with its
// colour profile where it carries one as ICC. A null image when it cannot be
// decoded here, or when it would take more than imaging::kMaxPixels.
QImage read_heif(std::span<const std::uint8_t> bytes);

}  // namespace fitting::qt
