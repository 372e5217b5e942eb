#pragma once

#include <wincodec.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "fitting/fit.hpp"

namespace fitting::win32 {

// Fits pictures with the Windows Imaging Component: WIC decodes (at a reduced
// scale where the decoder offers one that still covers the fitted size) and
// encodes; the program's own fitting resamples and turns the pixels (fit.hpp,
// pixels.hpp).
// A JPEG becomes a baseline JPEG of quality 90 with no Exif block, a PNG a
// PNG, a BMP a 24-bit BMP, or a 32-bit one where the picture has transparent
// pixels and the encoder takes them; a picture of any other format that WIC
// decodes (GIF and TIFF always, WebP, HEIF and AVIF where the system has
// their codecs) becomes a JPEG, or a PNG as Fitter::fit says. A picture with
// an embedded colour profile is turned into sRGB through the system's colour
// engine (system_colour.hpp), else WIC's colour transform, and its copy
// carries no profile; where neither can be made, the profile goes along
// where the encoder takes it.
class WicFitter final : public ImagingFitter {
 public:
  // Joins the thread to COM (balanced when the fitter goes) and makes the
  // imaging factory; a fitter without one fits nothing.
  WicFitter();
  ~WicFitter() override;
  WicFitter(const WicFitter&) = delete;
  WicFitter& operator=(const WicFitter&) = delete;

  // WebP, HEIF and AVIF pictures need codecs that Windows has only in some
  // releases or from its store (wic_decoders.cpp): named where the system has
  // no decoder.
  std::string missing_decoder(Format format) const override;
  // One picture for each core, up to eight. A worker thread has an imaging
  // factory of its own, in an apartment of its own: WIC's objects are not
  // shared between threads.
  unsigned workers() const override;

 protected:
  std::uint64_t most_bytes() const override;
  std::unique_ptr<OpenedPicture> open(std::span<const std::uint8_t> picture,
                                      Format format) override;

 private:
  // The factory of the thread that made the fitter, or of the calling worker.
  IWICImagingFactory* factory_here() const;

  bool com_joined_ = false;
  Microsoft::WRL::ComPtr<IWICImagingFactory> factory_;
  std::thread::id made_on_ = std::this_thread::get_id();
};

}  // namespace fitting::win32
