#include "game/testing/version_record.hpp"

namespace game::testing {

std::string version_record(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                           std::uint32_t revision, std::uint32_t os) {
  std::string s;
  auto put = [&s](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put(0xFEEF04BD);                // signature
  put(0x00010000);                // structure version
  put((major << 16) | minor);     // file version, most significant half
  put((build << 16) | revision);  // file version, least significant half
  put(0x00090009);                // product version, which the probe does not read
  put(0x00090009);
  put(0x3F);  // flags mask
  put(0);     // flags
  put(os);    // target operating system
  put(2);     // file type: a DLL
  put(0);     // subtype
  put(0);     // date
  put(0);
  return s;
}

}  // namespace game::testing
