// The names given to copies, over any bytes as a file name: each is one
// Windows can hold (valid UTF-8, no forbidden or control character, no dot or
// space at its end, within both lengths), the rule leaves such a name as it
// is, and a numbered form is as good a name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/windows_names.hpp"

namespace {

// Whether the text is valid UTF-8, and its length in UTF-16 units.
bool valid_utf8(std::string_view text, std::size_t& units) {
  units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    std::size_t length = byte < 0x80             ? 1
                         : (byte & 0xE0) == 0xC0 ? 2
                         : (byte & 0xF0) == 0xE0 ? 3
                         : (byte & 0xF8) == 0xF0 ? 4
                                                 : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t c = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return true;
}

void check_held(const std::string& name, text::NameLength longest) {
  std::size_t units = 0;
  if (name.empty() || !valid_utf8(name, units)) std::abort();
  if (name.size() > longest.bytes || units > longest.utf16_units) std::abort();
  if (name.back() == '.' || name.back() == ' ') std::abort();
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      std::abort();
  }
  if (text::windows_name(name, longest) != name) std::abort();
  if (text::name_key(text::name_key(name)) != text::name_key(name)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the lengths, the rest is the name.
  const text::NameLength longest = data[0] & 1
                                       ? text::NameLength{255, 255}
                                       : text::NameLength{255, static_cast<std::size_t>(-1)};
  const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string held = text::windows_name(name, longest);
  check_held(held, longest);
  check_held(text::numbered_name(held, 2 + data[0], longest), longest);
  return 0;
}
