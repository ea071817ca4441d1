// The 8 x 16 glyphs of code page 437, one byte a pixel row, bit 7 the leftmost pixel.
// The table is generated from a font file when the program is built.
#pragma once

#include <cstdint>

namespace base {

extern const std::uint8_t kGlyphRows[256][16];

}  // namespace base
