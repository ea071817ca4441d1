#include "coding/recovery_model.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/simd.h"

namespace coding::recovery {

// Whether every byte lowered by `shift` is a code the line reader can return: above the shift,
// not a coded 26, and a coded 13 only right after a coded 10. Sixteen bytes at a time where the
// processor allows it (the last sixteen of the line overlapping the ones before); a short line,
// or every line elsewhere, a block at a time without a branch (the compiler vectorises it), its
// coded 13s looked up.
bool Readable(const std::uint8_t* bytes, std::size_t size, int shift) {
  const auto low = static_cast<std::uint8_t>(shift);
  const auto endMark = static_cast<std::uint8_t>(shift + 26);
  const bool codedCr = shift + 13 <= 255;
  const auto cr = static_cast<std::uint8_t>(shift + 13);
#if ZOVAVERE_SSE2
  if (size >= 16) {
    const __m128i lows = _mm_set1_epi8(static_cast<char>(low));
    const __m128i endMarks = _mm_set1_epi8(static_cast<char>(endMark));
    const __m128i crs = _mm_set1_epi8(static_cast<char>(cr));
    for (std::size_t from = 0;; from += 16) {
      from = std::min(from, size - 16);
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
      const __m128i bad = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(block, lows), block), _mm_cmpeq_epi8(block, endMarks));
      if (_mm_movemask_epi8(bad) != 0) return false;
      for (auto mask = codedCr ? static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, crs))) : 0u; mask != 0; mask &= mask - 1) {
        const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(mask));
        if (at == 0 || bytes[at - 1] != cr - 3) return false;
      }
      if (from + 16 == size) return true;
    }
  }
#endif
  constexpr std::size_t kBlock = 64;  // looked at whole, a long line given up at its first bad block
  for (std::size_t from = 0; from < size; from += kBlock) {
    const std::size_t to = std::min(size, from + kBlock);
    std::uint8_t bad = 0;
    for (std::size_t i = from; i < to; ++i) bad |= static_cast<std::uint8_t>((bytes[i] <= low) | (bytes[i] == endMark));
    if (bad != 0) return false;
  }
  if (!codedCr) return true;
  for (const std::uint8_t* at = bytes; (at = static_cast<const std::uint8_t*>(std::memchr(at, cr, static_cast<std::size_t>(bytes + size - at)))) != nullptr; ++at) {
    if (at == bytes || at[-1] != cr - 3) return false;
  }
  return true;
}

Score LineScore(const std::uint8_t* bytes, std::size_t size, int shift, bool closed, int* last) {
  if (!Readable(bytes, size, shift)) return kNoScore;
  // The table as one array: the row of the code before, then the code (every code readable,
  // so 1 or more).
  const std::int16_t* const table = &kTextModel[0][0];
  Score score = 0;
  std::size_t row = static_cast<std::size_t>(kLineEdge) * kSymbols;
  for (std::size_t i = 0; i < size; ++i) {
    const auto code = static_cast<std::size_t>(bytes[i] - shift);
    score += table[row + code];
    row = code * kSymbols;
  }
  if (closed) score += table[row + kLineEdge];
  if (last != nullptr) *last = static_cast<int>(row / kSymbols);
  return score;
}

void LowerInto(const std::uint8_t* bytes, std::size_t size, int shift, std::string& text) {
  text.resize(size);
  // Through a plain pointer and in bytes, so that the compiler vectorises the loop.
  char* out = text.data();
  const auto by = static_cast<std::uint8_t>(shift);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i] - by));
}

std::string Lowered(const std::uint8_t* bytes, std::size_t size, int shift) {
  std::string text;
  LowerInto(bytes, size, shift, text);
  return text;
}

}  // namespace coding::recovery
