#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "fitting/fitter.hpp"

// What every fitter does alike around its own decoding and encoding.
namespace fitting {

// Whether a fitter takes the picture at all: a format with a decoder, its
// bytes there and at most `most` of them (what the system's imaging takes in
// one buffer), and a JPEG or a BMP whole rather than cut short.
bool takes(std::span<const std::uint8_t> picture, Format format, std::uint64_t most);

// What the copy of a picture becomes: its own format where the game shows it
// so, else the format the game's rules give a new copy (a PNG for one with
// transparent pixels where the game shows PNG, else a JPEG), with the pixels
// laid on white where transparent ones go into a JPEG. transparent tells
// whether the fitted pixels have any; it is asked only where it matters.
struct CopyForm {
  Format format = Format::unknown;
  bool on_white = false;
  bool operator==(const CopyForm&) const = default;
};
CopyForm copy_form(Format format, bool png_shown, const std::function<bool()>& transparent);

}  // namespace fitting
