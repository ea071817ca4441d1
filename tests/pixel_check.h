// Pixel checks of rectangles on the framebuffer, for the drawing and animation tests.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "services/display.h"

namespace testing_support {

// A rectangle of whole pixels, both corners included.
struct Box {
  int left, top, right, bottom;
};

inline bool InBox(const Box& box, int x, int y) {
  return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

inline bool OnOutline(const Box& box, int x, int y) {
  return InBox(box, x, y) && (x == box.left || x == box.right || y == box.top || y == box.bottom);
}

// The first pixel of `area` whose colour `expected` does not accept, as "(x, y) is c"; empty
// when every pixel is as expected.
inline std::string FirstWrongPixel(const Box& area, const std::function<bool(int x, int y, int colour)>& expected) {
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) {
      const int colour = services::display::PixelAt(x, y);
      if (!expected(x, y, colour)) {
        char wrong[48];
        std::snprintf(wrong, sizeof wrong, "(%d, %d) is %d", x, y, colour);
        return wrong;
      }
    }
  }
  return "";
}

// The whole screen holds the outline of `box` in `colour` and is black everywhere else.
inline std::string FirstPixelOffOutline(const Box& box, int colour) {
  return FirstWrongPixel({0, 0, 639, 479}, [&](int x, int y, int c) { return c == (OnOutline(box, x, y) ? colour : 0); });
}

// `count` cells of a row from `column` as text: a glyph in `colour` as its character, a blank
// cell as a blank, anything else as '?'.
inline std::string CellsText(int row, int column, int count, int colour) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const host::Cell cell = services::display::CurrentPicture().cell(row, column + i);
    if (cell.kind == host::Cell::Kind::blank) {
      text += ' ';
    } else if (cell.kind == host::Cell::Kind::glyph && cell.colour == colour) {
      text += static_cast<char>(cell.code);
    } else {
      text += '?';
    }
  }
  return text;
}

}  // namespace testing_support
