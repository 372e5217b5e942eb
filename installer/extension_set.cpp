#include "installer/extension_set.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text/ascii.hpp"

namespace installer {
namespace {

constexpr std::size_t kWordBytes = sizeof(std::uint64_t);

// The first byte goes lowest, so ".jpg" becomes 0x67706a2e. Callers pass at most eight bytes: a
// ninth would shift by 64, which is undefined.
std::uint64_t lowered_word(std::string_view extension) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text::ascii_lower(extension[i])))
            << (8 * i);
  }
  return word;
}

// The name's last eight bytes (all of a shorter name, zeros above it) as a
// word, the first of them in its lowest byte.
std::uint64_t last_word(std::string_view name) {
  std::uint64_t word = 0;
  if (name.size() >= kWordBytes) {
    std::memcpy(&word, name.data() + name.size() - kWordBytes, kWordBytes);
  } else {
    std::memcpy(&word, name.data(), name.size());
  }
  if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
  return word;
}

// Each byte of A to Z lowered, the others as they are, all eight at once.
std::uint64_t ascii_lowered(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t seven = word & kLow;
  const std::uint64_t from_a = seven + 0x0101010101010101u * (0x80 - 'A');
  const std::uint64_t past_z = seven + 0x0101010101010101u * (0x80 - 'Z' - 1);
  const std::uint64_t upper = from_a & ~past_z & ~word & kHigh;
  return word | (upper >> 2);
}

// The high bit of each byte that is a dot.
std::uint64_t dots(std::uint64_t word) {
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t other = word ^ (0x0101010101010101u * '.');
  return ~(((other & kLow) + kLow) | other) & kHigh;
}

}  // namespace

ExtensionSet::ExtensionSet(std::span<const std::string> extensions) {
  for (const std::string& extension : extensions) add(extension);
}

ExtensionSet::ExtensionSet(std::span<const std::string> some, std::span<const std::string> more)
    : ExtensionSet(some) {
  for (const std::string& extension : more) add(extension);
}

void ExtensionSet::add(std::string_view extension) {
  if (extension.empty()) {
    names_without_one_ = true;
  } else if (extension.size() <= kWordBytes) {
    words_.push_back(lowered_word(extension));
  } else {
    longer_.emplace_back(extension);
  }
}

bool ExtensionSet::holds(std::string_view name) const {
  // An extension that fits a word ends the name: its dot, if there is one, is
  // among the name's last bytes, found and lowered there all at once (the
  // survey asks this twice of every file).
  const std::uint64_t last = last_word(name);
  if (const std::uint64_t found = dots(last); found != 0) {
    const auto dot = (std::bit_width(found) - 1) / 8;
    const std::uint64_t word = ascii_lowered(last) >> (8 * dot);
    return std::ranges::find(words_, word) != words_.end();
  }
  if (longer_.empty() && !names_without_one_) return false;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return names_without_one_;
  const std::string_view extension = name.substr(dot);
  return std::ranges::any_of(longer_, [&](const std::string& allowed) {
    return text::equal_ignoring_ascii_case(extension, allowed);
  });
}

}  // namespace installer
