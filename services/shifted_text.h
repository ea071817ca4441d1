// Raising or lowering every character code of a line by one whole number: the coders' inner
// loop, done for a whole line at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/runtime_error.h"
#include "services/text.h"

namespace services {

// The lowest and the highest character code of a line (255 and 0 for an empty line).
struct CodeRange {
  int lowest = 255;
  int highest = 0;
};
CodeRange RangeOf(std::string_view line);

// Writes the codes of `line`, each raised by `shift` (-255 to 255), to `to`; false when a code
// leaves 0-255 (what was written then means nothing). `to` must not overlap the line: blocks
// are read after earlier ones are written, so a shift in place of a part of itself repeats
// codes (a debug build asserts it).
bool ShiftCodes(char* to, std::string_view line, int shift);

// The codes of a line of one to three: its first, middle and last code are every one of them,
// taken without a loop whose end depends on the length, and compared without branches (the
// codes of a text would send them either way).
struct FewCodes {
  explicit FewCodes(const std::uint8_t* codes, std::size_t count)
      : first(codes[0]), middle(codes[count / 2]), last(codes[count - 1]) {}
  static int Lower(int a, int b) { return b ^ ((a ^ b) & -static_cast<int>(a < b)); }
  static int Higher(int a, int b) { return a ^ ((a ^ b) & -static_cast<int>(a < b)); }
  int lowest() const { return Lower(first, Lower(middle, last)); }
  int highest() const { return Higher(first, Higher(middle, last)); }
  bool within(unsigned low, unsigned high) const {
    const unsigned span = high - low;
    return (first - low <= span) & (middle - low <= span) & (last - low <= span);
  }
  std::uint8_t first, middle, last;
};

// ShiftCodes of a line of one to three codes, inline for the loops over short lines.
[[gnu::always_inline]] inline bool ShiftFewCodes(char* to, std::string_view line, int shift) {
  if (shift < -255 || shift > 255) return false;
  const FewCodes codes(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
  const std::size_t count = line.size();
  to[0] = static_cast<char>(codes.first + shift);
  to[count / 2] = static_cast<char>(codes.middle + shift);
  to[count - 1] = static_cast<char>(codes.last + shift);
  return codes.within(static_cast<unsigned>(std::max(0, -shift)), static_cast<unsigned>(std::min(255, 255 - shift)));
}

// Appends to `output` the characters of `line`, each code raised by `shift` (lowered when it
// is negative), as appending CharFromCode(CharCode + shift) character by character would:
// error 5 when a code leaves 0-255, or when `output` would pass 32,767 characters, and then
// `output` is left as it was.
void AppendShifted(Text& output, std::string_view line, int shift, const Where& where = Where::current());

}  // namespace services
