// The 16 colours of the graphics screen, in 8-bit red, green and blue.
#pragma once

#include <cstdint>

namespace base {

struct Rgb {
  std::uint8_t red, green, blue;
};

// Colour 0-15 of the standard palette (levels 0-63 widened to 0-255).
Rgb PaletteColour(int colour);

}  // namespace base
