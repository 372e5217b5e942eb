// The profile's layout is ICC.1:2010's: a 128-byte header, a tag table
// (count, then signature, offset and length of each tag), and the tags, each
// at a multiple of four bytes: the description and copyright as
// multiLocalizedUnicodeType ('mluc', 10.13), the white point and colorants
// as XYZType ('XYZ ', 10.31), the curves as parametricCurveType ('para',
// 10.18, function 3: Y = (aX + b)^g from d up, cX below), the chromatic
// adaptation as s15Fixed16ArrayType ('sf32', 10.22).
#include "fitting/srgb_profile.hpp"

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace fitting {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put4(Bytes& bytes, std::string_view text) {
  for (const char c : text.substr(0, 4)) bytes.push_back(static_cast<std::uint8_t>(c));
}

// s15Fixed16Number: a signed number in 1/65536ths.
void put_fixed(Bytes& bytes, double value) {
  put32(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value * 65536))));
}

Bytes text_tag(std::string_view text) {
  Bytes tag;
  put4(tag, "mluc");
  put32(tag, 0);
  put32(tag, 1);   // one record
  put32(tag, 12);  // of 12 bytes
  put4(tag, "enUS");
  put32(tag, static_cast<std::uint32_t>(text.size() * 2));
  put32(tag, 28);  // where the text begins in the tag
  for (const char c : text) {
    tag.push_back(0);
    tag.push_back(static_cast<std::uint8_t>(c));
  }
  return tag;
}

Bytes xyz_tag(std::array<double, 3> xyz) {
  Bytes tag;
  put4(tag, "XYZ ");
  put32(tag, 0);
  for (const double v : xyz) put_fixed(tag, v);
  return tag;
}

Bytes curve_tag() {
  Bytes tag;
  put4(tag, "para");
  put32(tag, 0);
  put32(tag, 3 << 16);  // function 3, then two reserved bytes
  for (const double v : {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}) put_fixed(tag, v);
  return tag;
}

Bytes adaptation_tag() {
  // Bradford's transform from D65 to D50.
  constexpr double kBradford[] = {1.0478112,  0.0228866,  -0.0501270, 0.0295424, 0.9904844,
                                  -0.0170491, -0.0092345, 0.0150436,  0.7521316};
  Bytes tag;
  put4(tag, "sf32");
  put32(tag, 0);
  for (const double v : kBradford) put_fixed(tag, v);
  return tag;
}

Bytes made() {
  struct Tag {
    const char* signature;
    Bytes bytes;
  };
  // sRGB's primaries, adapted to D50 (the profile connection space's white).
  const Bytes curve = curve_tag();
  const Tag tags[] = {
      {"desc", text_tag("sRGB")},
      {"cprt", text_tag("No copyright, use freely")},
      {"wtpt", xyz_tag({0.9642, 1.0, 0.8249})},
      {"chad", adaptation_tag()},
      {"rXYZ", xyz_tag({0.4360747, 0.2225045, 0.0139322})},
      {"gXYZ", xyz_tag({0.3850649, 0.7168786, 0.0971045})},
      {"bXYZ", xyz_tag({0.1430804, 0.0606169, 0.7141733})},
      {"rTRC", curve},
      {"gTRC", curve},
      {"bTRC", curve},
  };
  constexpr std::size_t kHeader = 128;
  const std::size_t count = std::size(tags);
  std::size_t at = kHeader + 4 + 12 * count;
  Bytes table;
  Bytes data;
  put32(table, static_cast<std::uint32_t>(count));
  for (const Tag& tag : tags) {
    put4(table, tag.signature);
    put32(table, static_cast<std::uint32_t>(at + data.size()));
    put32(table, static_cast<std::uint32_t>(tag.bytes.size()));
    data.insert(data.end(), tag.bytes.begin(), tag.bytes.end());
    while (data.size() % 4 != 0) data.push_back(0);
  }
  Bytes profile;
  put32(profile, static_cast<std::uint32_t>(kHeader + table.size() + data.size()));
  put32(profile, 0);           // preferred colour system: none
  put32(profile, 0x04300000);  // version 4.3
  put4(profile, "mntr");
  put4(profile, "RGB ");
  put4(profile, "XYZ ");
  for (int i = 0; i < 3; ++i) put32(profile, 0);  // date and time: none
  put4(profile, "acsp");
  for (int i = 0; i < 6; ++i) put32(profile, 0);  // platform, flags, maker, model, attributes
  put32(profile, 0);                              // rendering intent: perceptual
  for (const double v : {0.9642, 1.0, 0.8249}) put_fixed(profile, v);  // D50
  put32(profile, 0);                                                   // creator
  profile.resize(kHeader, 0);  // profile ID (none) and reserved
  profile.insert(profile.end(), table.begin(), table.end());
  profile.insert(profile.end(), data.begin(), data.end());
  return profile;
}

}  // namespace

std::span<const std::uint8_t> srgb_profile() {
  static const Bytes profile = made();
  return profile;
}

}  // namespace fitting
