// The program's icon, drawn from its own glyphs and colours: the window shows it, and the
// build draws the installed icon files with it.
#pragma once

#include <cstdint>
#include <vector>

namespace base {

// Icon sizes are whole multiples of this many pixels (the icon's own pixel grid).
inline constexpr int kIconGrid = 16;

// The icon at size x size pixels (size a positive multiple of kIconGrid): red, green, blue and
// alpha bytes, row by row from the top left.
std::vector<std::uint8_t> IconPixels(int size);

}  // namespace base
