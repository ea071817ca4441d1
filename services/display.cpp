// The framebuffer: 29 bands of 16 pixel rows in a ring for the text area, and row 30 apart.
#include "services/display.h"

#include <array>
#include <cstring>

#include "services/glyphs.h"
#include "services/limits.h"

namespace services::display {
namespace {

constexpr int kWidth = limits::kScreenWidth;
constexpr int kBandHeight = limits::kCellHeight;
constexpr int kBands = limits::kRows;  // 29 ring bands, then row 30
constexpr int kRingBands = limits::kTextAreaRows;

struct Band {
  std::uint8_t pixels[kBandHeight][kWidth];
  std::uint8_t codes[limits::kColumns];
  std::uint8_t colours[limits::kColumns];
};

// Each glyph row byte spread into 8 bytes of 0x00 or 0x01, so a row is one 64-bit multiply.
struct RowMasks {
  std::array<std::uint64_t, 256> spread{};
  constexpr RowMasks() {
    for (int bits = 0; bits < 256; ++bits) {
      std::uint64_t value = 0;
      for (int x = 0; x < 8; ++x) {
        if (bits & (0x80 >> x)) value |= std::uint64_t{1} << (8 * x);
      }
      spread[bits] = value;
    }
  }
};
constexpr RowMasks kRowMasks;

class Framebuffer final : public host::Picture {
 public:
  Framebuffer() { clear(); }

  void clear() {
    std::memset(bands_, 0, sizeof bands_);
    ringStart_ = 0;
    ++version_;
  }

  Band& band(int row) {  // row 1-30
    if (row == limits::kRows) return bands_[kRingBands];
    return bands_[(ringStart_ + row - 1) % kRingBands];
  }
  const Band& band(int row) const { return const_cast<Framebuffer*>(this)->band(row); }

  void scroll() {
    Band& leaving = bands_[ringStart_];
    std::memset(&leaving, 0, sizeof leaving);
    ringStart_ = (ringStart_ + 1) % kRingBands;
    ++version_;
  }

  void touch() { ++version_; }

  const std::uint8_t* pixelRow(int y) const override {
    return band(y / kBandHeight + 1).pixels[y % kBandHeight];
  }

  host::Cell cell(int row, int column) const override {
    const Band& b = band(row);
    const int left = (column - 1) * limits::kCellWidth;
    const std::uint8_t code = b.codes[column - 1];
    const std::uint8_t colour = b.colours[column - 1];
    bool blank = true;
    bool matches = true;
    std::uint8_t firstColour = 0;
    for (int y = 0; y < kBandHeight; ++y) {
      const std::uint8_t bits = kGlyphRows[code][y];
      for (int x = 0; x < limits::kCellWidth; ++x) {
        const std::uint8_t pixel = b.pixels[y][left + x];
        if (pixel != 0 && blank) {
          blank = false;
          firstColour = pixel;
        }
        const std::uint8_t expected = (bits & (0x80 >> x)) ? colour : 0;
        if (pixel != expected) matches = false;
      }
    }
    if (blank) return {host::Cell::Kind::blank, 0, 0};
    if (matches) return {host::Cell::Kind::glyph, code, colour};
    return {host::Cell::Kind::drawn, '#', firstColour};
  }

  std::uint64_t version() const override { return version_; }

 private:
  Band bands_[kBands];
  int ringStart_ = 0;
  std::uint64_t version_ = 0;
};

Framebuffer& Screen() {
  static Framebuffer framebuffer;
  return framebuffer;
}

}  // namespace

void Clear() { Screen().clear(); }

void DrawGlyph(int row, int column, std::uint8_t code, std::uint8_t colour) {
  Band& b = Screen().band(row);
  b.codes[column - 1] = code;
  b.colours[column - 1] = colour;
  const int left = (column - 1) * limits::kCellWidth;
  for (int y = 0; y < kBandHeight; ++y) {
    const std::uint64_t pixels = kRowMasks.spread[kGlyphRows[code][y]] * colour;
    std::memcpy(&b.pixels[y][left], &pixels, sizeof pixels);
  }
  Screen().touch();
}

void XorGlyph(int row, int column, std::uint8_t code, std::uint8_t colour) {
  Band& b = Screen().band(row);
  const int left = (column - 1) * limits::kCellWidth;
  for (int y = 0; y < kBandHeight; ++y) {
    const std::uint64_t mask = kRowMasks.spread[kGlyphRows[code][y]] * colour;
    std::uint64_t pixels;
    std::memcpy(&pixels, &b.pixels[y][left], sizeof pixels);
    pixels ^= mask;
    std::memcpy(&b.pixels[y][left], &pixels, sizeof pixels);
  }
  Screen().touch();
}

void ScrollTextArea() { Screen().scroll(); }

void FillRectangle(int left, int top, int right, int bottom, std::uint8_t colour) {
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > kWidth - 1) right = kWidth - 1;
  if (bottom > limits::kScreenHeight - 1) bottom = limits::kScreenHeight - 1;
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) {
    std::uint8_t* line = const_cast<std::uint8_t*>(Screen().pixelRow(y));
    std::memset(line + left, colour, static_cast<std::size_t>(right - left + 1));
  }
  Screen().touch();
}

std::uint8_t PixelAt(int x, int y) { return Screen().pixelRow(y)[x]; }

const host::Picture& CurrentPicture() { return Screen(); }

}  // namespace services::display
