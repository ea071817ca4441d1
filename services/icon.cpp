// The icon: the letters Z and C of the screen's font side by side, in the title bar's yellow
// and the prompts' light green, centred from top to bottom on a black tile with cut corners;
// each pixel of the 16 x 16 grid is drawn as a square block.
#include "services/icon.h"

#include <algorithm>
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

// Whether grid pixel (x, y) of the letters is lit, with the glyph rows shifted down by `shift`.
bool Lit(int x, int y, int shift, int* colour) {
  const IconCell& cell = kCells[x / limits::kCellWidth];
  const int row = y - shift;
  *colour = cell.colour;
  return row >= 0 && row < limits::kCellHeight && (kGlyphRows[cell.code][row] >> (7 - x % limits::kCellWidth)) & 1;
}

// The shift that centres the glyphs' lit rows in the grid.
int CentringShift() {
  int top = kIconGrid, bottom = -1, colour;
  for (int y = 0; y < kIconGrid; ++y) {
    for (int x = 0; x < kIconGrid; ++x) {
      if (!Lit(x, y, 0, &colour)) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return bottom < 0 ? 0 : (kIconGrid - (bottom - top + 1)) / 2 - top;
}

bool IsCorner(int x, int y) { return (x == 0 || x == kIconGrid - 1) && (y == 0 || y == kIconGrid - 1); }

}  // namespace

std::vector<std::uint8_t> IconPixels(int size) {
  assert(size > 0 && size % kIconGrid == 0 && "icon sizes are multiples of the icon grid");
  const int scale = size / kIconGrid;
  const int shift = CentringShift();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int gridX = x / scale;
      const int gridY = y / scale;
      int colour;
      const Rgb rgb = PaletteColour(Lit(gridX, gridY, shift, &colour) ? colour : 0);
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
