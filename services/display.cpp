// The framebuffer: 29 bands of 16 pixel rows in a ring for the text area, and row 30 apart.
// Printing only records the character and colour of a cell; a band's pixels are brought up to
// date (cleared, pending glyphs drawn) when someone looks at them or draws over them, so text
// that scrolls away before it is shown costs no pixels at all.
#include "services/display.h"

#include <array>
#include <cassert>
#include <cstring>
#include <optional>

#include "base/code_runs.h"
#include "base/glyphs.h"
#include "base/limits.h"
#include "services/text.h"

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
  // Bit c % 64 of word c / 64: the glyph of column c + 1 is not drawn into the pixels yet.
  std::uint64_t pending[2];
  bool blackPending;  // the pixels are to be cleared before the pending glyphs are drawn
  std::uint64_t stamp;  // the picture's version when the band last changed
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

void PaintGlyph(Band& band, int column) {
  const std::uint8_t code = band.codes[column];
  const std::uint8_t colour = band.colours[column];
  const int left = column * limits::kCellWidth;
  for (int y = 0; y < kBandHeight; ++y) {
    const std::uint64_t pixels = kRowMasks.spread[base::kGlyphRows[code][y]] * colour;
    std::memcpy(&band.pixels[y][left], &pixels, sizeof pixels);
  }
}

// Brings the band's pixels up to date.
void Settle(Band& band) {
  if (band.blackPending) {
    std::memset(band.pixels, 0, sizeof band.pixels);
    band.blackPending = false;
  }
  for (int word = 0; word < 2; ++word) {
    for (std::uint64_t& bits = band.pending[word]; bits != 0; bits &= bits - 1) {
      PaintGlyph(band, 64 * word + __builtin_ctzll(bits));
    }
  }
}

// Marks `count` columns from column `first` + 1 on as pending: with one word when they lie in
// the first 64 columns, as a progress line does.
void MarkPending(Band& band, std::size_t first, std::size_t count) {
  if (count == 0) return;
  if (first + count <= 64) {
    band.pending[0] |= (~std::uint64_t{0} >> (64 - count)) << first;
    return;
  }
  const unsigned __int128 bits = ((static_cast<unsigned __int128>(1) << count) - 1) << first;
  band.pending[0] |= static_cast<std::uint64_t>(bits);
  band.pending[1] |= static_cast<std::uint64_t>(bits >> 64);
}

// The colours stay: a cell's colour counts only beside a code that was drawn with it, and code
// 0's glyph has no pixel to colour.
void Blank(Band& band) {
  std::memset(band.codes, 0, sizeof band.codes);
  band.pending[0] = 0;
  band.pending[1] = 0;
  band.blackPending = true;
}

class Framebuffer final : public host::Picture {
 public:
  Framebuffer() { clear(); }

  void clear() {
    for (Band& b : bands_) {
      Blank(b);
      touch(b);
    }
    top_ = 0;
  }

  // The band of row 1-30, as it stands (its pixels may be behind).
  Band& band(int row) const {
    if (row == limits::kRows) return bands_[kRingBands];
    const int index = top_ + row - 1;
    return bands_[index < kRingBands ? index : index - kRingBands];
  }
  // The band of row 1-30 with its pixels up to date.
  Band& settled(int row) const {
    Band& b = band(row);
    Settle(b);
    return b;
  }

  // The band of row 1 becomes row 29's, blank; the others move up one row. No pixel moves.
  void scroll() {
    Band& leaving = band(1);
    top_ = top_ + 1 < kRingBands ? top_ + 1 : 0;
    Blank(leaving);
    touch(leaving);
  }

  // Every change to a band goes with a new stamp from one counter, so a row's stamp changes
  // both when its band changes and when another band moves into the row.
  void touch(Band& b) {
    ++version_;
    b.stamp = version_;
  }

  const std::uint8_t* pixelRow(int y) const override {
    return settled(y / kBandHeight + 1).pixels[y % kBandHeight];
  }

  host::Cell cell(int row, int column) const override {
    const Band& b = settled(row);
    const int left = (column - 1) * limits::kCellWidth;
    const std::uint8_t code = b.codes[column - 1];
    const std::uint8_t colour = b.colours[column - 1];
    bool blank = true;
    bool matches = true;
    std::uint8_t firstColour = 0;
    for (int y = 0; y < kBandHeight; ++y) {
      const std::uint8_t bits = base::kGlyphRows[code][y];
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
  std::uint64_t rowVersion(int row) const override { return band(row).stamp; }

 private:
  mutable Band bands_[kBands];  // the ring of rows 1-29, then row 30
  int top_ = 0;                 // the ring band that is row 1
  std::uint64_t version_ = 0;
};

// Made, clear, on first use: a run that never draws (the batch) leaves its 300 KiB untouched,
// out of its resident memory, and clearing one not made yet has nothing to do.
std::optional<Framebuffer> framebuffer;

Framebuffer& Screen() {
  if (!framebuffer) [[unlikely]] framebuffer.emplace();
  return *framebuffer;
}

}  // namespace

void Clear() {
  if (framebuffer) framebuffer->clear();
}

void DrawGlyph(int row, int column, std::uint8_t code, std::uint8_t colour) {
  Band& b = Screen().band(row);
  b.codes[column - 1] = code;
  b.colours[column - 1] = colour;
  b.pending[(column - 1) / 64] |= std::uint64_t{1} << ((column - 1) % 64);
  Screen().touch(b);
}

void DrawGlyphs(int row, int column, std::string_view codes, std::uint8_t colour) {
  assert(column >= 1 && column - 1 + codes.size() <= static_cast<std::size_t>(limits::kColumns) &&
         "DrawGlyphs: the glyphs must fit the row");
  Band& b = Screen().band(row);
  const std::size_t first = static_cast<std::size_t>(column - 1);
  base::CopyCodes(reinterpret_cast<char*>(b.codes + first), codes);
  base::FillCodes(b.colours + first, colour, codes.size());
  MarkPending(b, first, codes.size());
  Screen().touch(b);
}

void XorGlyph(int row, int column, std::uint8_t code, std::uint8_t colour) {
  Band& b = Screen().settled(row);
  const int left = (column - 1) * limits::kCellWidth;
  for (int y = 0; y < kBandHeight; ++y) {
    const std::uint64_t mask = kRowMasks.spread[base::kGlyphRows[code][y]] * colour;
    std::uint64_t pixels;
    std::memcpy(&pixels, &b.pixels[y][left], sizeof pixels);
    pixels ^= mask;
    std::memcpy(&b.pixels[y][left], &pixels, sizeof pixels);
  }
  Screen().touch(b);
}

void ScrollTextArea() { Screen().scroll(); }

void FillRectangle(int left, int top, int right, int bottom, std::uint8_t colour) {
  if (left < 0) left = 0;
  if (top < 0) top = 0;
  if (right > kWidth - 1) right = kWidth - 1;
  if (bottom > limits::kScreenHeight - 1) bottom = limits::kScreenHeight - 1;
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) {
    Band& b = Screen().settled(y / kBandHeight + 1);
    std::memset(&b.pixels[y % kBandHeight][left], colour, static_cast<std::size_t>(right - left + 1));
    Screen().touch(b);
  }
}

std::uint8_t PixelAt(int x, int y) { return Screen().pixelRow(y)[x]; }

const host::Picture& CurrentPicture() { return Screen(); }

}  // namespace services::display
