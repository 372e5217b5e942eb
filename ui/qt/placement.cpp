/*
 * Halves the spare width, takes a third of the spare height, and holds both at zero before adding
 * the screen's origin.
 */
#include "ui/qt/placement.hpp"

#include <algorithm>

namespace ui::qt {

QPoint question_position(QSize dialog, QRect screen) {
  const int x = std::max(0, (screen.width() - dialog.width()) / 2);
  const int y = std::max(0, (screen.height() - dialog.height()) / 3);
  return {screen.x() + x, screen.y() + y};
}

}  // namespace ui::qt
