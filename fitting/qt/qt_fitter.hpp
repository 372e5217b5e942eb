#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fitting/fit.hpp"

namespace fitting::qt {

// Fitting with Qt's own image reader and writer. A JPEG is decoded by
// libjpeg-turbo itself at the smallest DCT scale that still covers the fitted
// size, so a large photo never lies in memory at its full size; the rest of
// the way down is the program's own Lanczos filter, as on Windows. JPEG
// copies are written with libjpeg-turbo directly, at full colour resolution.
// HEIF and AVIF pictures are decoded by libheif, WebP and TIFF by Qt's image
// format plugins.
class QtFitter final : public ImagingFitter {
 public:
  // Sets what Qt lets one picture allocate, for the whole process, before any
  // worker reads a picture.
  QtFitter();
  // Hands the memory the workers kept back to the system.
  ~QtFitter() override;
  // What the format's decoder needs (qt_decoders.cpp: Qt's image format
  // plugins, libheif's decoders), named where this system lacks it.
  std::string missing_decoder(Format format) const override;
  // One picture for each core, up to eight: each holds its file and its
  // decoded pixels while it is fitted.
  unsigned workers() const override;

 protected:
  std::uint64_t most_bytes() const override;
  // A HEIF or AVIF picture is decoded whole by libheif as it is opened; any
  // other is only opened by Qt's reader.
  std::unique_ptr<OpenedPicture> open(std::span<const std::uint8_t> picture,
                                      Format format) override;
};

}  // namespace fitting::qt
