// The icon: the letters Z and C of the screen's font side by side, in the title bar's yellow
// and the prompts' light green, centred both ways on a black tile with cut corners;
// each pixel of the 16 x 16 grid is drawn as a square block.
#include "services/icon.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <iterator>

#include "services/glyphs.h"
#include "services/limits.h"
#include "services/palette.h"

namespace services {
namespace {

struct IconCell {
  std::uint8_t code;
  int colour;
};

// Two cells of 8 x 16 pixels fill the 16 x 16 grid.
constexpr IconCell kCells[] = {{'Z', 14}, {'C', 10}};
static_assert(std::size(kCells) * limits::kCellWidth == kIconGrid && limits::kCellHeight == kIconGrid);

bool Lit(const IconCell& cell, int row, int column) { return (kGlyphRows[cell.code][row] >> (7 - column)) & 1; }

// The whole offset that centres a lit span [low, high] within the grid (nothing lit: none).
int CentringShift(int low, int high) { return high < low ? 0 : (kIconGrid - (high - low + 1)) / 2 - low; }
// Whether a span of that length leaves one grid column (or row) more after it than before it,
// once centred by whole blocks: larger sizes move it by half a block more.
bool HalfBlockLeft(int low, int high) { return high >= low && (kIconGrid - (high - low + 1)) % 2 == 1; }

struct IconGridPicture {
  std::array<int, kIconGrid * kIconGrid> colours{};  // palette colours, row by row
  bool halfBlockRight = false;                        // the lit pixels would stand half a block left
  bool halfBlockDown = false;                         // likewise, half a block high
};

// The palette colour of every pixel of the grid: the glyphs' lit pixels in their cells'
// colours, shifted so that the lit pixels stand in the middle both ways; black elsewhere.
IconGridPicture GridColours() {
  int top = kIconGrid, bottom = -1, left = kIconGrid, right = -1;
  for (int index = 0; index < static_cast<int>(std::size(kCells)); ++index) {
    for (int row = 0; row < limits::kCellHeight; ++row) {
      for (int column = 0; column < limits::kCellWidth; ++column) {
        if (!Lit(kCells[index], row, column)) continue;
        const int x = index * limits::kCellWidth + column;
        top = std::min(top, row);
        bottom = std::max(bottom, row);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  const int down = CentringShift(top, bottom);
  const int across = CentringShift(left, right);
  IconGridPicture picture;
  picture.halfBlockRight = HalfBlockLeft(left, right);
  picture.halfBlockDown = HalfBlockLeft(top, bottom);
  auto& grid = picture.colours;
  for (int index = 0; index < static_cast<int>(std::size(kCells)); ++index) {
    for (int row = 0; row < limits::kCellHeight; ++row) {
      for (int column = 0; column < limits::kCellWidth; ++column) {
        const int x = index * limits::kCellWidth + column + across;
        const int y = row + down;
        if (Lit(kCells[index], row, column) && x >= 0 && x < kIconGrid && y >= 0 && y < kIconGrid) {
          grid[y * kIconGrid + x] = kCells[index].colour;
        }
      }
    }
  }
  return picture;
}

bool IsCorner(int x, int y) { return (x == 0 || x == kIconGrid - 1) && (y == 0 || y == kIconGrid - 1); }

}  // namespace

std::vector<std::uint8_t> IconPixels(int size) {
  assert(size > 0 && size % kIconGrid == 0 && "icon sizes are multiples of the icon grid");
  const int scale = size / kIconGrid;
  const IconGridPicture picture = GridColours();
  // Where the blocks can move by half a block (from 32 x 32 on), the letters stand in the
  // middle to the pixel; the tile and its corners stay where they are.
  const int right = picture.halfBlockRight ? scale / 2 : 0;
  const int down = picture.halfBlockDown ? scale / 2 : 0;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int gridX = x / scale;
      const int gridY = y / scale;
      const int fromX = x - right, fromY = y - down;
      const int colour = fromX < 0 || fromY < 0 ? 0 : picture.colours[(fromY / scale) * kIconGrid + fromX / scale];
      const Rgb rgb = PaletteColour(colour);
      std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      pixel[0] = rgb.red;
      pixel[1] = rgb.green;
      pixel[2] = rgb.blue;
      pixel[3] = IsCorner(gridX, gridY) ? 0 : 255;
    }
  }
  return pixels;
}

}  // namespace services
