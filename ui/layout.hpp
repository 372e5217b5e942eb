#pragma once

#include <optional>
#include <string_view>

// Where the program's windows go, the same for every toolkit.
namespace ui {

// A window geometry in the X11 form the program writes: "WxH+X+Y", where either
// half may stand alone ("800x600", "+0+0"). The size is the window's inside;
// the offset places the frame's top-left corner.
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

struct Box {
  int x;
  int y;
  int width;
  int height;
};

struct Corner {
  int x;
  int y;
  bool operator==(const Corner&) const = default;
};

// Where a question goes on its screen: centred across, a third of the free
// height above it and two thirds below, never past the left or top edge.
// Returns the frame's top-left corner.
Corner question_position(int dialog_width, int dialog_height, Box screen);

}  // namespace ui
