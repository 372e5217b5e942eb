#include "text/windows_names.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "text/ascii.hpp"

namespace text {
namespace {

constexpr std::pair<char32_t, char32_t> kCaseTable[] = {
#include "text/name_case_table.inc"
};
static_assert(std::ranges::is_sorted(kCaseTable, {}, &std::pair<char32_t, char32_t>::first));

char32_t key_of(char32_t c) {
  const auto* found =
      std::ranges::lower_bound(kCaseTable, c, {}, &std::pair<char32_t, char32_t>::first);
  return found != std::end(kCaseTable) && found->first == c ? found->second : c;
}

// One character of UTF-8 at the start of text: its code point and its length
// in bytes, or a length of 0 where the first byte starts no valid character
// (a stray byte, a cut-short or overlong sequence, a surrogate).
struct Decoded {
  char32_t c = 0;
  std::size_t length = 0;
};

Decoded decode(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t first = byte(0);
  if (first < 0x80) return {first, 1};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t least = 0;
  if ((first & 0xE0) == 0xC0) {
    length = 2, c = first & 0x1F, least = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    length = 3, c = first & 0x0F, least = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    length = 4, c = first & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  return {c, length};
}

void append_utf8(std::string& to, char32_t c) {
  if (c < 0x80) {
    to.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    to.push_back(static_cast<char>(0xC0 | (c >> 6)));
    to.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    to.push_back(static_cast<char>(0xE0 | (c >> 12)));
    to.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    to.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    to.push_back(static_cast<char>(0xF0 | (c >> 18)));
    to.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    to.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    to.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

constexpr std::string_view kForbidden = "<>:\"/\\|?*";

// The name's length in UTF-16 units; it holds only valid UTF-8 by then.
std::size_t utf16_units(std::string_view name) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < name.size();) {
    const Decoded d = decode(name.substr(i));
    const std::size_t length = d.length == 0 ? 1 : d.length;
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

bool fits(std::string_view name, NameLength longest) {
  return name.size() <= longest.bytes && utf16_units(name) <= longest.utf16_units;
}

// The text without its last character (of however many bytes).
std::string_view without_last(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && (static_cast<std::uint8_t>(text[end - 1]) & 0xC0) == 0x80) --end;
  return text.substr(0, end == 0 ? 0 : end - 1);
}

// stem + tail, the stem cut short, a character at a time, until the whole
// fits; where even the tail alone is too long, the whole name is cut instead.
std::string fitted(std::string_view stem_text, std::string_view tail_text, NameLength longest) {
  std::string stem(stem_text);
  std::string tail(tail_text);
  if (fits(stem + tail, longest)) return stem + tail;
  if (!fits("_" + tail, longest)) {
    stem += tail;
    tail.clear();
  }
  while (!stem.empty() && !fits(stem + tail, longest)) stem.resize(without_last(stem).size());
  // A cut that ends the stem in a dot or a space loses those too: no name
  // may end in them, and "photo..jpg" is no name anyone chose.
  while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
  if (stem.empty()) stem = "_";
  return stem + tail;
}

// Whether Windows takes the name for a device, whatever follows its first
// dot: CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 (with the digits 1,
// 2 and 3 also as superscripts), in any letter case, blanks after them
// ignored. The device name's length in bytes, or 0.
std::size_t device_name_length(std::string_view name) {
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  const std::string lowered = ascii_lowered(base);
  static constexpr std::array<std::string_view, 4> kDevices{"con", "prn", "aux", "nul"};
  if (std::ranges::find(kDevices, lowered) != kDevices.end()) return base.size();
  if (lowered.size() < 4 || (!lowered.starts_with("com") && !lowered.starts_with("lpt"))) return 0;
  const std::string_view digit = std::string_view(lowered).substr(3);
  const bool numbered = (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') ||
                        digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
  return numbered ? base.size() : 0;
}

}  // namespace

std::string name_key(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const Decoded d = decode(name.substr(i));
    if (d.length == 0) {
      key.push_back(name[i++]);
      continue;
    }
    append_utf8(key, key_of(d.c));
    i += d.length;
  }
  return key;
}

std::string_view stem_of(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string_view extension_of(std::string_view name) { return name.substr(stem_of(name).size()); }

std::string windows_name(std::string_view name, NameLength longest) {
  std::string held;
  held.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const Decoded d = decode(name.substr(i));
    if (d.length == 0 || d.c < 0x20 || kForbidden.find(static_cast<char>(d.c)) != kForbidden.npos) {
      held.push_back('_');
      i += d.length == 0 ? 1 : d.length;
      continue;
    }
    held.append(name.substr(i, d.length));
    i += d.length;
  }
  while (!held.empty() && (held.back() == '.' || held.back() == ' ')) held.pop_back();
  if (held.empty()) held = "_";
  if (const std::size_t device = device_name_length(held); device > 0) held.insert(device, "_");
  return fitted(stem_of(held), extension_of(held), longest);
}

std::string numbered_name(std::string_view name, unsigned n, NameLength longest) {
  return fitted(stem_of(name), " (" + std::to_string(n) + ")" + std::string(extension_of(name)),
                longest);
}

}  // namespace text
