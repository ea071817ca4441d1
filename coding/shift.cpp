// The whole-line shift. The range of the line's codes is found first, so the line is built
// without a test per character, sixteen characters at a time where the processor allows it.
#include "coding/shift.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace coding {

using namespace services;

// The line's extremes are found first because every other code lies between them: AppendShifted
// tests just these two against 0-255, then AddToEach adds the shift with no test of its own. An
// empty line gives lowest 255 and highest 0, an inverted range that callers must allow for.
CodeRange RangeOf(std::string_view line) {
  const auto* const codes = reinterpret_cast<const std::uint8_t*>(line.data());
  const std::size_t count = line.size();
  std::uint8_t lowestCode = 255;
  std::uint8_t highestCode = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  if (count >= 16) {
    __m128i lowest = _mm_set1_epi8(static_cast<char>(0xFF));
    __m128i highest = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i));
      // The comparison is unsigned, so codes 128-255 rank above 127 and not as negatives.
      lowest = _mm_min_epu8(lowest, bytes);
      highest = _mm_max_epu8(highest, bytes);
    }
    alignas(16) std::uint8_t lows[16], highs[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lows), lowest);
    _mm_store_si128(reinterpret_cast<__m128i*>(highs), highest);
    lowestCode = *std::min_element(lows, lows + 16);
    highestCode = *std::max_element(highs, highs + 16);
  }
#endif
  // Takes what the blocks left: of 37 characters they cover 32 and this loop the last 5; without
  // SSE2 it takes them all.
  for (; i < count; ++i) {
    lowestCode = std::min(lowestCode, codes[i]);
    highestCode = std::max(highestCode, codes[i]);
  }
  return {lowestCode, highestCode};
}

namespace {

// Every code plus `step`, modulo 256 (exact once the range has been checked).
void AddToEach(std::uint8_t* to, const std::uint8_t* from, std::size_t count, std::uint8_t step) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i steps = _mm_set1_epi8(static_cast<char>(step));
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    // Each byte wraps on its own, with no carry into its neighbour.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_add_epi8(bytes, steps));
  }
#endif
  for (; i < count; ++i) to[i] = static_cast<std::uint8_t>(from[i] + step);
}

}  // namespace

void AppendShifted(Text& output, std::string_view line, int shift, const Where& where) {
  const auto* const codes = reinterpret_cast<const std::uint8_t*>(line.data());
  const CodeRange range = RangeOf(line);
  // An empty line is let through first, as its lowest of 255 would fail any shift above 0. Both
  // errors are raised before the resize, so output is still unchanged then.
  if (!line.empty() && (range.lowest + shift < 0 || range.highest + shift > 255)) RaiseRuntimeError(5, where);
  if (output.size() + line.size() > static_cast<std::size_t>(limits::kMaxTextLength)) RaiseRuntimeError(5, where);

  const std::size_t start = output.size();
  output.resize(start + line.size());
  // A negative shift becomes its value modulo 256: -5 is passed as 251, and 70 + 251 = 321 wraps
  // to 65.
  AddToEach(reinterpret_cast<std::uint8_t*>(output.data() + start), codes, line.size(),
            static_cast<std::uint8_t>(shift));
}

}  // namespace coding
