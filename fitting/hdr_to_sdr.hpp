#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fitting/pixels.hpp"

// HDR photos (as phones and cameras write HEIF and AVIF pictures: PQ or HLG
// values, mostly over BT.2020's primaries) made into the SDR sRGB pixels a
// game shows. Shown as they are, PQ's values look flat and grey; their light
// is brought down so that the reference white of BT.2408 (203 cd/m²) is
// sRGB's white, with the brighter highlights rolled off below it.
//
// Pure C++, so that every system's fitter turns such a picture the same way.
namespace fitting {

enum class HdrTransfer { pq, hlg };

// A picture's HDR colour: its transfer, and its primaries as an H.273 code
// point (1: BT.709, 9: BT.2020, 12: Display P3; others are taken for
// BT.2020, as HDR pictures are).
struct HdrColour {
  HdrTransfer transfer = HdrTransfer::pq;
  int primaries = 9;
  bool operator==(const HdrColour&) const = default;
};

// The HDR colour H.273's code points describe (transfer 16: SMPTE ST 2084,
// 18: ARIB STD-B67); nothing for every other transfer.
std::optional<HdrColour> hdr_colour(int primaries, int transfer);

// The HDR colour an ICC profile's cicp tag (ICC.1:2022, 10.3) describes;
// nothing where it holds none, or none whole.
std::optional<HdrColour> hdr_colour_of_profile(std::span<const std::uint8_t> icc);

// The HDR colour a HEIF or AVIF file gives its primary picture, in a colr
// property of coded colour (nclx) or in the cicp tag of an ICC profile
// (ISO/IEC 23008-12: the meta box's pitm, iprp, ipco and ipma); nothing
// where it gives none, or its boxes do not hold together. A gain map's own
// colour is no concern: it belongs to another item than the primary.
std::optional<HdrColour> hdr_colour_of_heif(std::span<const std::uint8_t> file);

// The HDR colour a PNG's cICP chunk (PNG third edition, 11.3.2.6) tells;
// nothing where it tells none before the pixels, or its chunks do not hold
// together.
std::optional<HdrColour> hdr_colour_of_png(std::span<const std::uint8_t> file);

// Turns rows of HDR values into 8-bit sRGB. Every row is seen first (the
// picture's brightest light decides where the roll-off starts), then
// turned: as the light of a display, relative to reference white (HLG through
// its OOTF for a nominal display of 1,000 cd/m²); its highlights above what
// sRGB's white holds rolled off by the EETF of ITU-R BT.2390, with the
// picture's own peak for its mastering display's and reference white as the
// target's; into BT.709's primaries, where a colour outside them is brought
// toward the grey of its own luminance (its hue and luminance kept) rather
// than clipped channel by channel; and through sRGB's curve.
class HdrToSdr {
 public:
  // For values of the given bits (8 to 16), full range.
  HdrToSdr(HdrColour colour, int bits);

  // Rows of R, G, B (and alpha, with four channels) of 16-bit samples.
  void see(const std::uint16_t* rgb, std::uint32_t width, int channels);
  void turn(const std::uint16_t* rgb, std::uint32_t width, int channels, std::uint8_t* bgra);
  // Rows of 8-bit B, G, R, A, turned in place (alpha kept).
  void see(const std::uint8_t* bgra, std::uint32_t width);
  void turn(std::uint8_t* bgra, std::uint32_t width);

 private:
  struct Rgb {
    float r, g, b;
  };
  Rgb light(std::uint32_t r, std::uint32_t g, std::uint32_t b) const;
  void seen(std::uint32_t r, std::uint32_t g, std::uint32_t b);
  void roll_off_to_peak();
  void srgb(Rgb c, std::uint8_t* bgr) const;

  HdrTransfer transfer_;
  std::uint32_t largest_;
  // Linear light of each value: relative to reference white for PQ, the
  // scene's (0 to 1) for HLG.
  std::vector<float> linear_;
  // HLG's OOTF: the display's light of a scene of luminance Ys, relative to
  // reference white, over the scene's (Lw Ys^(γ-1) / 203).
  std::vector<float> system_gain_;
  std::vector<std::uint8_t> encoded_;  // sRGB's curve over linear 0 to 1
  float luma_[3];                      // the source primaries' luminance
  float to_bt709_[9];
  bool convert_primaries_;
  float peak_ = 0;
  bool rolled_ = false;
  // The roll-off: below knee_ light stays as it is; from it to the peak the
  // curve's values, step_ apart.
  float knee_ = 0;
  float step_ = 0;
  std::vector<float> curve_;
};

// An 8-bit picture's HDR values turned into sRGB, in place.
void hdr_to_sdr(Pixels& pixels, HdrColour colour);

}  // namespace fitting
