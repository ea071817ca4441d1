// The icon: drawn from the screen's glyphs of Z and C in their colours, centred, scaled in
// whole blocks, with transparent corners.
#include "base/icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/glyphs.h"
#include "base/palette.h"

namespace {

constexpr int kGrid = base::kIconGrid;

struct Pixel {
  std::uint8_t red, green, blue, alpha;
  bool operator==(const Pixel&) const = default;
};

Pixel At(const std::vector<std::uint8_t>& pixels, int size, int x, int y) {
  const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

Pixel Opaque(int colour) {
  const base::Rgb rgb = base::PaletteColour(colour);
  return {rgb.red, rgb.green, rgb.blue, 255};
}

TEST(Icon, LargerSizesAreTheGridInWholeBlocks) {
  const std::vector<std::uint8_t> grid = base::IconPixels(kGrid);
  ASSERT_EQ(grid.size(), std::size_t{kGrid * kGrid * 4});
  for (const int size : {32, 48, 64, 128, 256}) {
    const std::vector<std::uint8_t> icon = base::IconPixels(size);
    ASSERT_EQ(icon.size(), std::size_t(size) * size * 4) << size;
    const int scale = size / kGrid;
    int wrong = 0;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) wrong += !(At(icon, size, x, y) == At(grid, kGrid, x / scale, y / scale));
    }
    EXPECT_EQ(wrong, 0) << "pixels of the " << size << " x " << size << " icon not in their block's colour";
  }
}

// Left half: the glyph of Z in yellow; right half: C in light green; both shifted down alike so
// that their lit rows stand in the middle; black elsewhere, the four corners transparent.
TEST(Icon, IsTheGlyphsOfZAndCCentredInTheirColours) {
  const std::vector<std::uint8_t> icon = base::IconPixels(kGrid);
  const auto glyphsLit = [](int row) { return base::kGlyphRows['Z'][row] != 0 || base::kGlyphRows['C'][row] != 0; };
  const auto iconLit = [&](int y) {
    for (int x = 1; x < kGrid - 1; ++x) {
      if (!(At(icon, kGrid, x, y) == Opaque(0))) return true;
    }
    return false;
  };
  int glyphTop = 0, iconTop = 0, iconBottom = kGrid - 1;
  while (glyphTop < 16 && !glyphsLit(glyphTop)) ++glyphTop;
  while (iconTop < kGrid && !iconLit(iconTop)) ++iconTop;
  while (iconBottom >= 0 && !iconLit(iconBottom)) --iconBottom;
  ASSERT_LT(glyphTop, 16) << "the font has no Z or C";
  ASSERT_LT(iconTop, kGrid) << "the icon is all black";
  EXPECT_LE(std::abs(iconTop - (kGrid - 1 - iconBottom)), 1)
      << "rows above the letters " << iconTop << ", below " << kGrid - 1 - iconBottom;

  const int shift = iconTop - glyphTop;
  for (int y = 0; y < kGrid; ++y) {
    for (int x = 0; x < kGrid; ++x) {
      const Pixel pixel = At(icon, kGrid, x, y);
      if ((x == 0 || x == kGrid - 1) && (y == 0 || y == kGrid - 1)) {
        EXPECT_EQ(pixel.alpha, 0) << "corner " << x << ", " << y;
        continue;
      }
      const std::uint8_t code = x < 8 ? 'Z' : 'C';
      const int row = y - shift;
      const bool lit = row >= 0 && row < 16 && (base::kGlyphRows[code][row] >> (7 - x % 8)) & 1;
      EXPECT_TRUE(pixel == Opaque(lit ? (code == 'Z' ? 14 : 10) : 0)) << "pixel " << x << ", " << y;
    }
  }
}

}  // namespace
