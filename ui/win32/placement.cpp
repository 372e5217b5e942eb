/*
 * Halves the free width and thirds the free height, clamps both at zero, then adds the screen's
 * origin.
 */
#include "ui/win32/placement.hpp"

#include <algorithm>

namespace ui::win32 {

Corner question_position(int dialog_width, int dialog_height, Box screen) {
  const int x = std::max(0, (screen.width - dialog_width) / 2);
  const int y = std::max(0, (screen.height - dialog_height) / 3);
  return {screen.x + x, screen.y + y};
}

}  // namespace ui::win32
