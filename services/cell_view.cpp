// Braille patterns of drawn cells, read from the pixels.
#include "services/cell_view.h"

#include "services/limits.h"

namespace services {
namespace {

constexpr int kBlockSize = 4;
constexpr char32_t kBrailleBlank = 0x2800;

// The dot of block (x 0-1, y 0-3): dots 1-3 and 4-6 run down the two columns, 7 and 8 sit below.
constexpr std::uint8_t DotBit(int blockX, int blockY) {
  const int dot = blockY < 3 ? blockX * 3 + blockY : 6 + blockX;
  return static_cast<std::uint8_t>(1u << dot);
}

}  // namespace

std::uint8_t BrailleDots(const host::Picture& picture, int row, int column) {
  const int left = (column - 1) * limits::kCellWidth;
  const int top = (row - 1) * limits::kCellHeight;
  std::uint8_t dots = 0;
  for (int y = 0; y < limits::kCellHeight; ++y) {
    const std::uint8_t* pixels = picture.pixelRow(top + y) + left;
    for (int x = 0; x < limits::kCellWidth; ++x) {
      if (pixels[x] != 0) dots |= DotBit(x / kBlockSize, y / kBlockSize);
    }
  }
  return dots;
}

char32_t BraillePattern(const host::Picture& picture, int row, int column) {
  return kBrailleBlank + BrailleDots(picture, row, column);
}

}  // namespace services
