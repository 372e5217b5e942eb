#pragma once

#include <QPoint>
#include <QSize>
#include <optional>
#include <string_view>

namespace ui::qt {

// A window geometry in the X11 form the program writes: "WxH+X+Y", where either
// half may stand alone ("800x600", "+0+0"). The offset places the frame's
// top-left corner.
struct WindowGeometry {
  std::optional<QSize> size;
  std::optional<QPoint> position;
};

// Nothing for text that is not a geometry, so a bad one leaves the window as it
// was instead of moving it somewhere unexpected.
std::optional<WindowGeometry> parse_geometry(std::string_view text);

}  // namespace ui::qt
