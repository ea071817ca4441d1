// The standard 16-colour palette, kept in its 0-63 levels.
#include "base/palette.h"

namespace base {
namespace {

constexpr std::uint8_t kLevels[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// The product is formed in int, so 63 * 255 = 16065 fits; the table's levels 21, 42 and 63 become
// exactly 85, 170 and 255.
std::uint8_t Widen(std::uint8_t level) { return static_cast<std::uint8_t>(level * 255 / 63); }

}  // namespace

Rgb PaletteColour(int colour) {
  // Just the low four bits count: 16 reads as 0, and the index stays inside the table.
  const auto& level = kLevels[colour & 15];
  return {Widen(level[0]), Widen(level[1]), Widen(level[2])};
}

}  // namespace base
