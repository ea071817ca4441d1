// The icon: drawn from the screen's glyphs of Z and C in their colours, centred, scaled in
// whole blocks, with transparent corners.
#include "services/icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "services/glyphs.h"
#include "services/palette.h"

namespace {

constexpr int kGrid = services::kIconGrid;

struct Pixel {
  std::uint8_t red, green, blue, alpha;
  bool operator==(const Pixel&) const = default;
};

Pixel At(const std::vector<std::uint8_t>& pixels, int size, int x, int y) {
  const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Pixel Opaque(int colour) {
  const services::Rgb rgb = services::PaletteColour(colour);
  return {rgb.red, rgb.green, rgb.blue, 255};
}

// Each larger size is the grid in blocks, moved by half a block (whole pixels) where that puts
// the letters in the middle to the pixel: as many pixels beside them left as right, above as
// below (one more on one side where a block has an odd number of pixels); the corners stay
// transparent.
TEST(Icon, LargerSizesAreTheGridInBlocksWithTheLettersInTheMiddleToThePixel) {
  const std::vector<std::uint8_t> grid = services::IconPixels(kGrid);
  ASSERT_EQ(grid.size(), std::size_t{kGrid * kGrid * 4});
  for (const int size : {32, 48, 64, 128, 256}) {
    const std::vector<std::uint8_t> icon = services::IconPixels(size);
    ASSERT_EQ(icon.size(), std::size_t(size) * size * 4) << size;
    const int scale = size / kGrid;
    int left = size, right = -1, top = size, bottom = -1;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Pixel pixel = At(icon, size, x, y);
        if (pixel.alpha == 0 || pixel == Opaque(0)) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    EXPECT_LE(std::abs(left - (size - 1 - right)), 1) << size << " x " << size << ": pixels left and right of the letters";
    EXPECT_LE(std::abs(top - (size - 1 - bottom)), 1) << size << " x " << size << ": pixels above and below the letters";
    const int across = left % scale, down = top % scale;  // the move within a block
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Pixel pixel = At(icon, size, x, y);
        const int gridX = x / scale, gridY = y / scale;
        if ((gridX == 0 || gridX == kGrid - 1) && (gridY == 0 || gridY == kGrid - 1)) {
          wrong += pixel.alpha != 0;
          continue;
        }
        const bool outside = x < across || y < down;
        const Pixel expected = outside ? Opaque(0) : At(grid, kGrid, (x - across) / scale, (y - down) / scale);
        wrong += !(pixel == expected || (expected.alpha == 0 && pixel == Opaque(0)));
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels of the " << size << " x " << size << " icon not in their block's colour";
  }
}

// The glyph of Z in yellow and, right of it, C in light green; both shifted alike so that
// their lit pixels stand in the middle, from top to bottom and from left to right (the glyphs
// leave their right columns blank); black elsewhere, the four corners transparent.
TEST(Icon, IsTheGlyphsOfZAndCCentredInTheirColours) {
  const std::vector<std::uint8_t> icon = services::IconPixels(kGrid);
  const auto glyphLit = [](int x, int row) {
    const std::uint8_t code = x < 8 ? 'Z' : 'C';
    return x >= 0 && x < 16 && row >= 0 && row < 16 && ((services::kGlyphRows[code][row] >> (7 - x % 8)) & 1) != 0;
  };
  const auto iconLit = [&](int x, int y) { return At(icon, kGrid, x, y).alpha != 0 && !(At(icon, kGrid, x, y) == Opaque(0)); };
  // The lit span of a picture along one axis.
  struct Span {
    int low = kGrid, high = -1;
  };
  const auto spans = [](auto lit) {
    Span rows, columns;
    for (int y = 0; y < kGrid; ++y) {
      for (int x = 0; x < kGrid; ++x) {
        if (!lit(x, y)) continue;
        rows = {std::min(rows.low, y), std::max(rows.high, y)};
        columns = {std::min(columns.low, x), std::max(columns.high, x)};
      }
    }
    return std::pair{rows, columns};
  };
  const auto [glyphRows, glyphColumns] = spans(glyphLit);
  const auto [iconRows, iconColumns] = spans(iconLit);
  ASSERT_GE(glyphRows.high, 0) << "the font has no Z or C";
  ASSERT_GE(iconRows.high, 0) << "the icon is all black";
  EXPECT_LE(std::abs(iconRows.low - (kGrid - 1 - iconRows.high)), 1)
      << "rows above the letters " << iconRows.low << ", below " << kGrid - 1 - iconRows.high;
  EXPECT_LE(std::abs(iconColumns.low - (kGrid - 1 - iconColumns.high)), 1)
      << "columns left of the letters " << iconColumns.low << ", right " << kGrid - 1 - iconColumns.high;

  const int down = iconRows.low - glyphRows.low;
  const int across = iconColumns.low - glyphColumns.low;
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      const Pixel pixel = At(icon, kGrid, x, y);
      if ((x == 0 || x == kGrid - 1) && (y == 0 || y == kGrid - 1)) {
        EXPECT_EQ(pixel.alpha, 0) << "corner " << x << ", " << y;
        continue;
      }
      const bool lit = glyphLit(x - across, y - down);
      EXPECT_TRUE(pixel == Opaque(lit ? (x - across < 8 ? 14 : 10) : 0)) << "pixel " << x << ", " << y;
    }
  }
}

}  // namespace
