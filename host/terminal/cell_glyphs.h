// A drawn cell as a text terminal can show it: a character under the line editor's mark, or
// else its pixels as one Unicode Braille pattern.
#pragma once

#include <cstdint>
#include <optional>

#include "base/host.h"

namespace host::terminal {

// The eight dots of the cell at row 1-30, column 1-80, in Braille order (bit 0 is dot 1,
// bit 7 dot 8). The cell's 8 x 16 pixels make 2 x 4 blocks of 4 x 4; a dot is set when its
// block holds any non-black pixel.
std::uint8_t BrailleDots(const host::Picture& picture, int row, int column);

// The Braille pattern character of those dots (U+2800 plus the dots).
char32_t BraillePattern(const host::Picture& picture, int row, int column);

// A character with the line editor's mark over it: the cell's pixels are exactly the glyph
// of `code` combined by exclusive-or with the full block (219) or the lower half block (220),
// both in `colour`.
struct MarkedGlyph {
  std::uint8_t code = 0;
  std::uint8_t colour = 0;
  bool fullBlock = true;
};

// The marked character the cell at row 1-30, column 1-80 shows, if it shows one. A blank
// under the mark is code 32; where both marks fit, the glyph with fewer pixels is taken; where
// several codes share a glyph, the first of 32-126, then of the others.
std::optional<MarkedGlyph> MarkedGlyphOf(const host::Picture& picture, int row, int column);

}  // namespace host::terminal
