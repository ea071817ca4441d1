// Braille patterns of drawn cells and the characters under the editing mark, read from the
// pixels.
#include "host/terminal/cell_glyphs.h"

#include <bit>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "base/glyphs.h"
#include "base/limits.h"

namespace host::terminal {
namespace {

constexpr int kBlockSize = 4;
constexpr char32_t kBrailleBlank = 0x2800;
constexpr std::uint8_t kFullBlock = 219;
constexpr std::uint8_t kLowerHalfBlock = 220;

// The dot of block (x 0-1, y 0-3): dots 1-3 and 4-6 run down the two columns, 7 and 8 sit below.
constexpr std::uint8_t DotBit(int blockX, int blockY) {
  const int dot = blockY < 3 ? blockX * 3 + blockY : 6 + blockX;
  return static_cast<std::uint8_t>(1u << dot);
}

// The code whose glyph has exactly these rows: the printable ASCII codes first.
std::optional<std::uint8_t> CodeOfGlyph(const std::uint8_t (&rows)[limits::kCellHeight]) {
  for (const auto& [first, last] : {std::pair{32, 126}, std::pair{0, 31}, std::pair{127, 255}}) {
    for (int code = first; code <= last; ++code) {
      if (std::memcmp(base::kGlyphRows[code], rows, sizeof rows) == 0) return static_cast<std::uint8_t>(code);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<MarkedGlyph> MarkedGlyphOf(const host::Picture& picture, int row, int column) {
  const int left = (column - 1) * limits::kCellWidth;
  const int top = (row - 1) * limits::kCellHeight;
  std::uint8_t colour = 0;
  std::uint8_t bits[limits::kCellHeight] = {};
  for (int y = 0; y < limits::kCellHeight; ++y) {
    const std::uint8_t* pixels = picture.pixelRow(top + y) + left;
    for (int x = 0; x < limits::kCellWidth; ++x) {
      if (pixels[x] == 0) continue;
      if (colour != 0 && pixels[x] != colour) return std::nullopt;  // more than one colour
      colour = pixels[x];
      bits[y] = static_cast<std::uint8_t>(bits[y] | (0x80 >> x));
    }
  }
  if (colour == 0) return std::nullopt;
  // Both marks may fit (a lower half block is "\xDF" under the full mark or a blank under the
  // half one): the glyph with fewer pixels lit is taken, so a blank wins.
  std::optional<MarkedGlyph> found;
  int foundPixels = 0;
  for (const std::uint8_t mark : {kFullBlock, kLowerHalfBlock}) {
    std::uint8_t glyph[limits::kCellHeight];
    int pixels = 0;
    for (int y = 0; y < limits::kCellHeight; ++y) {
      glyph[y] = bits[y] ^ base::kGlyphRows[mark][y];
      pixels += std::popcount(glyph[y]);
    }
    if (found && pixels >= foundPixels) continue;
    if (const auto code = CodeOfGlyph(glyph)) {
      found = MarkedGlyph{*code, colour, mark == kFullBlock};
      foundPixels = pixels;
    }
  }
  return found;
}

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

}  // namespace host::terminal
