#pragma once

#include <optional>
#include <string_view>

namespace ui::win32 {

// A window geometry in the X11 form the program writes: "WxH+X+Y", where either
// half may stand alone ("800x600", "+0+0"). The size is the window's inside;
// the offset places the frame's top-left corner, as the Qt port does.
struct WindowGeometry {
  struct Size {
    int width;
    int height;
  };
  struct Position {
    int x;
    int y;
  };
  std::optional<Size> size;
  std::optional<Position> position;
};

// Nothing for text that is not a geometry, so a bad one leaves the window as it
// was instead of moving it somewhere unexpected.
std::optional<WindowGeometry> parse_geometry(std::string_view text);

}  // namespace ui::win32
