#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "imaging/format.hpp"

// Copies the game shows of pictures larger than it shows or in forms it
// cannot show. The run talks only to this interface; the platform's own
// imaging decodes and encodes (Qt's image reader and writer on Linux, WIC on
// Windows) through the one fitting of fit.hpp, and a deterministic stand-in
// serves the scenario tests. Only the program's entry point picks the
// implementation.
namespace fitting {

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

// The picture formats, as the image layer's drivers tell them.
using Format = imaging::Format;

// A fitted copy: its bytes and the format they are in.
struct Copy {
  std::vector<std::uint8_t> bytes;
  Format format = Format::unknown;
};

// The forms a copy may take, as the game it is made for rules them (the run
// settles them from the game's rules): the formats the game shows as they
// are, which a copy keeps, and the format of a copy that does not keep its
// source's, for pictures without transparent pixels and with them.
struct CopyForms {
  std::vector<Format> kept;
  Format opaque = Format::jpeg;
  Format transparent = Format::jpeg;

  bool keeps(Format format) const {
    for (const Format kept_format : kept) {
      if (kept_format == format) return true;
    }
    return false;
  }
};

// At most eight pictures at once, whatever the machine: each worker holds a
// picture's file and its decoded pixels while it is fitted. (The run takes
// as many as the process has processors, up to a fitter's workers().)
inline constexpr unsigned kMostWorkers = 8;

// The largest size within box with the picture's proportions, each side
// rounded to the nearest pixel and at least 1. A picture that fits already
// keeps its size: nothing is enlarged.
Size fitted_size(Size picture, Size box);

class Fitter {
 public:
  virtual ~Fitter() = default;

  // The picture, given as its whole file of the format its content has, made
  // to fit within box: upright (its orientation applied and its tag dropped),
  // its colours in sRGB where the system can turn them (else it keeps the
  // picture's profile), in its own format where forms keep it (alpha kept), else in the format
  // forms give a new copy, with or without transparent pixels (a JPEG: quality 90, full colour
  // resolution, laid on white where its pixels are transparent). The first frame of an
  // animation, the first page of a TIFF, the primary picture of a HEIF. Nothing when the picture
  // cannot be decoded here or would take more than imaging::kMaxPixels once decoded.
  virtual std::optional<Copy> fit(std::span<const std::uint8_t> picture, Format format, Size box,
                                  const CopyForms& forms) = 0;

  // What the system lacks to decode pictures of the format, as a sentence for
  // the user ("HEIC pictures need ..."); empty where nothing it knows of is
  // missing.
  virtual std::string missing_decoder(Format) const { return {}; }

  // How many pictures, at most, the fitter may fit at once, each on a thread
  // of its own; 1 for a fitter that must stay on the thread it was made on.
  virtual unsigned workers() const { return 1; }
};

}  // namespace fitting
