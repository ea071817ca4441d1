// Raising or lowering every character code of a line by one whole number: the coders' inner
// loop, done for a whole line at once.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/simd.h"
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
// As ShiftCodes with a `shift` of 0 to 255, false also when a code lies below `lowest`: the
// test and the shift of the usual line in one pass.
bool ShiftCodesFrom(char* to, std::string_view line, int shift, int lowest);

#if ZOVAVERE_SSE2
// ShiftCodesFrom of a line of at most 16 codes whose first sixteen bytes may be read, into
// sixteen bytes at `to` that may be written: one block, with no test of its length. The bytes
// past the line are shifted too, and their codes not looked at.
[[gnu::always_inline]] inline bool ShiftBlockFrom(char* to, std::string_view line, int shift, int lowest) {
  const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data()));
  const __m128i outside = _mm_or_si128(_mm_subs_epu8(codes, _mm_set1_epi8(static_cast<char>(255 - shift))),
                                       _mm_subs_epu8(_mm_set1_epi8(static_cast<char>(lowest)), codes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_add_epi8(codes, _mm_set1_epi8(static_cast<char>(shift))));
  const auto refused = static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())));
  return (refused & ((1u << line.size()) - 1)) == 0;
}
#endif

// Writes the codes of a line of plain codes (32 to 127) raised by `shift` (1 to 126), which
// keeps every one within 33-253: nothing to test. Where the processor allows it and the bytes
// up to the last block's end lie before `readEnd`, in blocks of sixteen, writing up to fifteen
// bytes past the line's place at `to`, for which the caller has room.
[[gnu::always_inline]] inline void ShiftPlainCodes(char* to, std::string_view line, int shift, const char* readEnd) {
  assert(shift >= 1 && shift <= 126);
#if ZOVAVERE_SSE2
  if (readEnd - line.data() >= static_cast<std::ptrdiff_t>(line.size() + 15)) {
    const __m128i steps = _mm_set1_epi8(static_cast<char>(shift));
    for (std::size_t i = 0; i < line.size(); i += 16) {
      const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_add_epi8(codes, steps));
    }
    return;
  }
#else
  (void)readEnd;
#endif
  for (std::size_t i = 0; i < line.size(); ++i) to[i] = static_cast<char>(static_cast<unsigned char>(line[i]) + shift);
}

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
