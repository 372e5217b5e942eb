/*
 * Tells a file's format from its first bytes by asking each row's sniff in table order, so the
 * first match wins.
 */
#include "imaging/formats/format_table.hpp"

#include <algorithm>

namespace imaging {

Format other_form(std::span<const std::uint8_t> prefix) {
  const auto start = prefix.first(std::min(prefix.size(), kOtherFormPrefix));
  for (const KnownFormat* row : kKnownFormats) {
    if (row->sniff != nullptr && row->sniff(start)) return row->format;
  }
  return Format::unknown;
}

Format other_form(ByteSource& source) {
  std::array<std::uint8_t, kOtherFormPrefix> prefix{};
  const std::size_t n = source.read_at(0, prefix);
  // Only the n bytes read are passed on, not the zero padding.
  return other_form(std::span<const std::uint8_t>(prefix).first(n));
}

}  // namespace imaging
