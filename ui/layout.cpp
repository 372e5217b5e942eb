/*
 * Turns geometry text into numbers and works out where a dialog goes, keeping no state between
 * calls. The parser eats its text from the front, size before offset, and accepts it only when
 * nothing is left over.
 */
#include "ui/layout.hpp"

#include <algorithm>
#include <charconv>

namespace ui {
namespace {

// Reads an int at the front of text and drops it from text.
std::optional<int> take_int(std::string_view& text, bool allow_sign) {
  if (text.empty()) return std::nullopt;
  // from_chars takes a leading minus by itself, so a size, which may have none, must show a digit
  // first.
  if (!allow_sign && (text.front() < '0' || text.front() > '9')) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

}  // namespace

std::optional<WindowGeometry> parse_geometry(std::string_view text) {
  WindowGeometry geometry;
  if (!text.empty() && text.front() != '+') {
    const auto width = take_int(text, false);
    if (!width || text.empty() || (text.front() != 'x' && text.front() != 'X')) {
      return std::nullopt;
    }
    text.remove_prefix(1);
    const auto height = take_int(text, false);
    if (!height) return std::nullopt;
    geometry.size = WindowGeometry::Size{*width, *height};
  }
  if (!text.empty()) {
    if (text.front() != '+') return std::nullopt;
    text.remove_prefix(1);
    const auto x = take_int(text, true);
    if (!x || text.empty() || text.front() != '+') return std::nullopt;
    text.remove_prefix(1);
    const auto y = take_int(text, true);
    if (!y) return std::nullopt;
    geometry.position = WindowGeometry::Position{*x, *y};
  }
  // Empty text passes both blocks above and is refused here, as is anything after the last number.
  if (!text.empty() || (!geometry.size && !geometry.position)) return std::nullopt;
  return geometry;
}

Corner question_position(int dialog_width, int dialog_height, Box screen) {
  // Clamped before the screen's origin is added, so a screen at y = -768 can still give -768 + 222
  // = -546.
  const int x = std::max(0, (screen.width - dialog_width) / 2);
  const int y = std::max(0, (screen.height - dialog_height) / 3);
  return {screen.x + x, screen.y + y};
}

}  // namespace ui
