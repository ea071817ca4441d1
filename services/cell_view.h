// A drawn cell as a text terminal can show it: its pixels as one Unicode Braille pattern.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace services {

// The eight dots of the cell at row 1-30, column 1-80, in Braille order (bit 0 is dot 1,
// bit 7 dot 8). The cell's 8 x 16 pixels make 2 x 4 blocks of 4 x 4; a dot is set when its
// block holds any non-black pixel.
std::uint8_t BrailleDots(const host::Picture& picture, int row, int column);

// The Braille pattern character of those dots (U+2800 plus the dots).
char32_t BraillePattern(const host::Picture& picture, int row, int column);

}  // namespace services
