#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "fitting/fitter.hpp"
#include "fitting/pixels.hpp"

// The one way a picture becomes its fitted copy, whatever system's imaging
// decodes and encodes it.
namespace fitting {

// Whether a fitter takes the picture at all: a format with a decoder, its
// bytes there and at most `most` of them (what the system's imaging takes in
// one buffer), and a JPEG or a BMP whole rather than cut short.
bool takes(std::span<const std::uint8_t> picture, Format format, std::uint64_t most);

// What the copy of a picture becomes: its own format where forms keep it,
// else the format forms give a new copy, with or without transparent pixels
// (for the game: a PNG for one with them where it shows PNG, else a JPEG),
// with the pixels laid on white where transparent ones go into a JPEG.
// transparent tells whether the fitted pixels have any; it is asked only
// where it matters.
struct CopyForm {
  Format format = Format::unknown;
  bool on_white = false;
  bool operator==(const CopyForm&) const = default;
};
CopyForm copy_form(Format format, const CopyForms& forms, const std::function<bool()>& transparent);

// One picture as a system's imaging has opened it: what the fitting needs of
// that system for the picture, from its header to its copy's bytes.
class OpenedPicture {
 public:
  virtual ~OpenedPicture() = default;
  // Its size as its file stores the pixels, before they are turned upright.
  virtual Size stored() const = 0;
  // The turn that makes the stored pixels upright, as Exif numbers it (1 to 8).
  virtual int orientation() const = 0;
  // The stored pixels, not turned, at `at_least` or larger: a decoder that
  // reduces while it decodes stops at the smallest reduction still covering
  // it, one that scales well itself may give that size. Nothing where they
  // cannot be decoded or would take more than imaging::kMaxPixels.
  virtual std::optional<Pixels> decoded(Size at_least) = 0;
  // The fitted, upright pixels turned from the colours the picture's file
  // gives them into sRGB, where the system can; where it cannot, the copy
  // is to carry the picture's profile instead.
  virtual void into_srgb(Pixels& pixels) = 0;
  // The pixels as a file of the format (a JPEG of quality 90 at full colour
  // resolution without an Exif block, a PNG, or a 24-bit BMP), with the
  // profile into_srgb left it, if any and where the encoder takes one.
  // transparent tells whether any pixel is less than opaque (never in a
  // JPEG).
  virtual std::optional<std::vector<std::uint8_t>> encoded(const Pixels& pixels, Format format,
                                                           bool transparent) = 0;
};

// A fitter on a system's imaging. The fitting itself is this class's: the
// picture checked, opened, decoded at about the fitted size, resampled to it
// (pixels.hpp), turned upright, its colours put into sRGB, given the form the
// game shows and laid on white where that drops its transparency, and
// encoded; a BMP with transparency by the program's own writer, since not
// every system's BMP encoder writes alpha. Each system gives only how it
// opens, decodes and encodes (open(), OpenedPicture).
class ImagingFitter : public Fitter {
 public:
  std::optional<Copy> fit(std::span<const std::uint8_t> picture, Format format, Size box,
                          const CopyForms& forms) final;

 protected:
  // The most bytes of a picture the system's imaging takes in one buffer.
  virtual std::uint64_t most_bytes() const = 0;
  // The picture opened for fitting: its header read, nothing decoded yet
  // where the system can wait. Nothing where it cannot be read here.
  virtual std::unique_ptr<OpenedPicture> open(std::span<const std::uint8_t> picture,
                                              Format format) = 0;
};

}  // namespace fitting
