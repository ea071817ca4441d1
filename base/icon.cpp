// The icon: the letters Z and C of the screen's font side by side, in the title bar's yellow
// and the prompts' light green, centred from top to bottom on a black tile with cut corners;
// each pixel of the 16 x 16 grid is drawn as a square block.
#include "base/icon.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>

#include "base/glyphs.h"
#include "base/limits.h"
#include "base/palette.h"

namespace base {
namespace {

struct IconCell {
  std::uint8_t code;
  int colour;
};

// Two cells of 8 x 16 pixels fill the 16 x 16 grid.
constexpr IconCell kCells[] = {{'Z', 14}, {'C', 10}};
static_assert(std::size(kCells) * limits::kCellWidth == kIconGrid && limits::kCellHeight == kIconGrid);

// The palette colour of every pixel of the grid, row by row: the glyphs' lit pixels in their
// cells' colours, shifted down so that their lit rows stand in the middle; black elsewhere.
std::array<int, kIconGrid * kIconGrid> GridColours() {
  int top = limits::kCellHeight, bottom = -1;
  for (const IconCell& cell : kCells) {
    for (int row = 0; row < limits::kCellHeight; ++row) {
      if (kGlyphRows[cell.code][row] == 0) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  const int shift = bottom < 0 ? 0 : (kIconGrid - (bottom - top + 1)) / 2 - top;
  std::array<int, kIconGrid * kIconGrid> grid{};
  for (int index = 0; index < static_cast<int>(std::size(kCells)); ++index) {
    const IconCell& cell = kCells[index];
    for (int row = std::max(0, -shift); row < limits::kCellHeight && row + shift < kIconGrid; ++row) {
      for (int column = 0; column < limits::kCellWidth; ++column) {
        if ((kGlyphRows[cell.code][row] >> (7 - column)) & 1) {
          grid[(row + shift) * kIconGrid + index * limits::kCellWidth + column] = cell.colour;
        }
      }
    }
  }
  return grid;
}

bool IsCorner(int x, int y) { return (x == 0 || x == kIconGrid - 1) && (y == 0 || y == kIconGrid - 1); }

}  // namespace

std::vector<std::uint8_t> IconPixels(int size) {
  assert(size > 0 && size % kIconGrid == 0 && "icon sizes are multiples of the icon grid");
  const int scale = size / kIconGrid;
  const std::array<int, kIconGrid * kIconGrid> grid = GridColours();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int gridX = x / scale;
      const int gridY = y / scale;
      const Rgb rgb = PaletteColour(grid[gridY * kIconGrid + gridX]);
      std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      pixel[0] = rgb.red;
      pixel[1] = rgb.green;
      pixel[2] = rgb.blue;
      pixel[3] = IsCorner(gridX, gridY) ? 0 : 255;
    }
  }
  return pixels;
}

}  // namespace base
