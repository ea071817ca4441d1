// The whole-line shift. Every code is shifted modulo 256 while the same pass notes whether any
// code lies outside the range that the shift keeps within 0-255; a line that had one is taken
// back out. Where the processor allows it, sixteen codes go at a time (a shorter line as one
// block), which makes the shift of a line cost about as much as copying it.
#include "services/shifted_text.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "base/code_runs.h"
#include "base/simd.h"

namespace services {

namespace {

// Lines of up to this many blocks of sixteen codes (most lines of text) are taken as that many
// blocks whatever their length, the last ones overlapping: repeating a block changes nothing,
// and a loop that ends with the line would mispredict its end at almost every line.
constexpr std::size_t kEvenBlocks = 8;

// Calls take(at) for blocks of sixteen codes that cover `count` codes (16 or more), the last
// overlapping the one before.
template <typename Take>
[[gnu::always_inline]] inline void EachBlock(std::size_t count, const Take& take) {
  if (count <= kEvenBlocks * 16) {
    for (std::size_t i = 0; i < kEvenBlocks * 16; i += 16) take(std::min(i, count - 16));
    return;
  }
  for (std::size_t i = 0;; i += 16) {
    take(std::min(i, count - 16));
    if (i + 16 >= count) break;
  }
}

// Writes every code of `from` plus `step` (modulo 256) to `to`; whether every code lay within
// [lowest, highest]. There is at least one code.
bool ShiftEach(std::uint8_t* to, const std::uint8_t* from, std::size_t count, std::uint8_t step,
               std::uint8_t lowest, std::uint8_t highest) {
  if (count < 4) {  // the short lines of a list, as bytes
    const FewCodes codes(from, count);
    to[0] = static_cast<std::uint8_t>(codes.first + step);
    to[count / 2] = static_cast<std::uint8_t>(codes.middle + step);
    to[count - 1] = static_cast<std::uint8_t>(codes.last + step);
    return codes.within(lowest, highest);
  }
#if ZOVAVERE_SSE2
  const __m128i steps = _mm_set1_epi8(static_cast<char>(step));
  const __m128i lows = _mm_set1_epi8(static_cast<char>(lowest));
  const __m128i highs = _mm_set1_epi8(static_cast<char>(highest));
  __m128i outside = _mm_setzero_si128();  // a byte not 0: some code lay outside the range
  auto shift = [&](__m128i codes) {
    outside = _mm_or_si128(outside, _mm_or_si128(_mm_subs_epu8(codes, highs), _mm_subs_epu8(lows, codes)));
    return _mm_add_epi8(codes, steps);
  };
  auto inside = [&] { return _mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) == 0xFFFF; };
  auto block = [&](std::size_t i) {
    const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), shift(codes));
  };
  if (count >= 16) {
    EachBlock(count, block);
    return inside();
  }
  // A shorter line as one block: no loop whose end depends on its length.
  const __m128i codes = base::text_scan::ShortBlock(reinterpret_cast<const char*>(from), count);
  base::text_scan::StoreShortBlock(reinterpret_cast<char*>(to), count, shift(codes));
  return inside();
#else
  bool allInside = true;
  for (std::size_t i = 0; i < count; ++i) {
    allInside &= from[i] >= lowest && from[i] <= highest;
    to[i] = static_cast<std::uint8_t>(from[i] + step);
  }
  return allInside;
#endif
}

}  // namespace

CodeRange RangeOf(std::string_view line) {
  const auto* const codes = reinterpret_cast<const std::uint8_t*>(line.data());
  const std::size_t count = line.size();
  if (count > 0 && count < 4) {
    const FewCodes few(codes, count);
    return {few.lowest(), few.highest()};
  }
#if ZOVAVERE_SSE2
  if (count > 0) {
    __m128i lowest = _mm_set1_epi8(static_cast<char>(0xFF));
    __m128i highest = _mm_setzero_si128();
    auto take = [&](__m128i block) {
      lowest = _mm_min_epu8(lowest, block);
      highest = _mm_max_epu8(highest, block);
    };
    if (count >= 16) {
      EachBlock(count, [&](std::size_t at) { take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + at))); });
    } else {
      take(base::text_scan::ShortBlock(line.data(), count));  // no loop whose end depends on the length
    }
    // The sixteen lanes folded into one.
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 8));
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 4));
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 2));
    lowest = _mm_min_epu8(lowest, _mm_srli_si128(lowest, 1));
    highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 8));
    highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 4));
    highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 2));
    highest = _mm_max_epu8(highest, _mm_srli_si128(highest, 1));
    return {_mm_cvtsi128_si32(lowest) & 0xFF, _mm_cvtsi128_si32(highest) & 0xFF};
  }
#endif
  CodeRange range;
  for (std::size_t i = 0; i < count; ++i) {
    range.lowest = std::min<int>(range.lowest, codes[i]);
    range.highest = std::max<int>(range.highest, codes[i]);
  }
  return range;
}

bool ShiftCodes(char* to, std::string_view line, int shift) {
  if (line.empty()) return true;
  [[maybe_unused]] const auto at = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
  assert((at(to) + line.size() <= at(line.data()) || at(line.data()) + line.size() <= at(to)) &&
         "ShiftCodes: the output overlaps the line");
  if (shift < -255 || shift > 255) return false;
  const auto lowest = static_cast<std::uint8_t>(std::max(0, -shift));
  const auto highest = static_cast<std::uint8_t>(std::min(255, 255 - shift));
  return ShiftEach(reinterpret_cast<std::uint8_t*>(to), reinterpret_cast<const std::uint8_t*>(line.data()), line.size(),
                   static_cast<std::uint8_t>(shift), lowest, highest);
}

bool ShiftCodesFrom(char* to, std::string_view line, int shift, int lowest) {
  assert(shift >= 0 && shift <= 255 && lowest >= 0 && lowest <= 255);
  if (line.empty()) return true;
  if (lowest > 255 - shift) return false;  // no code can be both
  return ShiftEach(reinterpret_cast<std::uint8_t*>(to), reinterpret_cast<const std::uint8_t*>(line.data()), line.size(),
                   static_cast<std::uint8_t>(shift), static_cast<std::uint8_t>(lowest),
                   static_cast<std::uint8_t>(255 - shift));
}

void AppendShifted(Text& output, std::string_view line, int shift, const Where& where) {
  if (line.empty()) return;
  if (shift < -255 || shift > 255) RaiseRuntimeError(5, where);
  const std::size_t start = output.size();
  if (start + line.size() > static_cast<std::size_t>(limits::kMaxTextLength)) RaiseRuntimeError(5, where);
  output.resize(start + line.size());
  if (!ShiftCodes(output.data() + start, line, shift)) {
    output.resize(start);
    RaiseRuntimeError(5, where);
  }
}

}  // namespace services
