#pragma once

#include <optional>

#include "fitting/colour_description.hpp"
#include "fitting/hdr_to_sdr.hpp"
#include "fitting/pixels.hpp"

namespace fitting::qt {

// The picture's pixels, as its colour description says they are meant,
// turned into sRGB (IEC 61966-2-1) through Little CMS, with the perceptual
// intent and black-point compensation; a grey picture (a grey profile over
// grey pixels) into grey on sRGB's tone curve, which its copy may keep in one
// channel (into_grey). The copy carries no profile: pixels without one are sRGB to
// every viewer and to the game, and a profile would only add to each copy.
//
// HDR values (the description says PQ or HLG) are tone-mapped into sRGB by
// the fitting's own code (hdr_to_sdr.hpp), from their 8 bits: a HEIF's,
// PNG's or TIFF's of more bits are turned as they are read.
//
// Pixels are left as they are where nothing is known of them (sRGB by
// every convention), where the description is sRGB, and where it cannot be
// read as a profile of the picture's kind (a damaged profile, a CMYK profile
// for pixels already made RGB).
enum class Turned { not_at_all, into_srgb, into_grey };
Turned in_srgb(Pixels& pixels, const ColourDescription& description);

// Whether the description's values are HDR's: its coded colour (a HEIF's, or
// a PNG's cICP chunk) says PQ or HLG, or its profile's cicp tag does.
std::optional<HdrColour> hdr_colour_of(const ColourDescription& description);

}  // namespace fitting::qt
