#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ui::qt {

// Where a question's frame goes on a screen: centred across it, with a third of
// the height left free above and two thirds below, so it sits where the eye
// rests rather than dead centre. A frame larger than the screen keeps its
// top-left corner on the screen, so its title bar and first lines stay in reach.
QPoint question_position(QSize dialog, QRect screen);

}  // namespace ui::qt
