/*
 * Tells whether a name ends in one of a set's extensions. Those of at most eight bytes are packed
 * into integers and longer ones kept as text. A lookup builds the same kind of integer from the
 * name's end, and turns to the text only when no dot turns up there.
 */
#include "installer/extension_set.hpp"

#include <algorithm>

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
  // among the name's last bytes, and the word is made on the way back to it.
  const std::size_t from = name.size() > kWordBytes ? name.size() - kWordBytes : 0;
  std::uint64_t word = 0;
  for (std::size_t i = name.size(); i > from; --i) {
    const char c = name[i - 1];
    // Read backwards, later letters are shifted up and the dot ends lowest, the layout
    // lowered_word gives.
    word = (word << 8) | static_cast<unsigned char>(text::ascii_lower(c));
    if (c == '.') return std::ranges::find(words_, word) != words_.end();
  }
  // With no dot in the last eight bytes, the extension is longer than a word or absent.
  if (longer_.empty() && !names_without_one_) return false;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return names_without_one_;
  const std::string_view extension = name.substr(dot);
  return std::ranges::any_of(longer_, [&](const std::string& allowed) {
    return text::equal_ignoring_ascii_case(extension, allowed);
  });
}

}  // namespace installer
