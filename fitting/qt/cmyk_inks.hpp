#pragma once

#include <lcms2.h>

#include <QImage>
#include <cstdint>
#include <span>

#include "fitting/colour_description.hpp"
#include "fitting/qt/lcms_handles.hpp"

namespace fitting::qt {

// Whether the inks of a CMYK picture of that colour can be read through a
// profile: its own, or the press profile where the system has it (Debian's
// libgs-common ships Ghostscript's default CMYK). Where neither is there, the
// picture is read as Qt reads it.
bool cmyk_profile_for(const ColourDescription& colour);

// Turns rows of CMYK inks into sRGB through Little CMS (perceptual,
// black-point compensation): the picture's own profile, else the press
// profile. A null conversion where the profile does not open or is no CMYK
// one.
class InksToSrgb {
 public:
  // layout: Little CMS's name for how the inks lie (TYPE_CMYK_8,
  // TYPE_CMYK_8_REV for Adobe's inverted ones, TYPE_CMYK_16).
  InksToSrgb(const ColourDescription& colour, cmsUInt32Number layout);
  explicit operator bool() const { return transform_ != nullptr; }
  // count pixels of inks into one line of an opaque QImage::Format_RGB32.
  void convert(const void* inks, std::uint8_t* line, std::uint32_t count) const;

 private:
  lcms::Context context_;
  lcms::Transform transform_;
};

}  // namespace fitting::qt
