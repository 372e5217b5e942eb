#pragma once

namespace ui::win32 {

struct Box {
  int x;
  int y;
  int width;
  int height;
};

// Where a question goes on its screen: centred across, a third of the free
// height above it and two thirds below, never past the left or top edge.
// Returns the frame's top-left corner.
struct Corner {
  int x;
  int y;
  bool operator==(const Corner&) const = default;
};
Corner question_position(int dialog_width, int dialog_height, Box screen);

}  // namespace ui::win32
