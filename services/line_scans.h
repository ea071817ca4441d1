// The line reader's scans: the first byte that ends or interrupts a line, and whole runs of
// ordinary lines shifted from one buffer to another, sixteen bytes at a time where the processor
// allows it. Beside the whole-line shift (shifted_text.h), for the file service's loops.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "base/simd.h"

namespace services::line_scans {

inline constexpr char kEndMark = 26;

inline constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> special{};
  special[0] = special[10] = special[13] = special[26] = true;
  return special;
}();

#if ZOVAVERE_SSE2
// A mask of the bytes below 32 among the sixteen at `from`: the bytes 0, 10, 13 and 26 are
// among them, and ordinary text has no others but a tab now and then.
inline std::uint64_t ControlMask(const char* from) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(31)), bytes)));
}

// The first of the bytes 0, 10, 13 and 26 among those the mask marks from `from` on, or null.
inline const char* FirstSpecialAmong(const char* from, std::uint64_t mask) {
  for (; mask != 0; mask &= mask - 1) {
    const char* const at = from + __builtin_ctzll(mask);
    if (kSpecialBytes[static_cast<unsigned char>(*at)]) return at;
  }
  return nullptr;
}
#endif

// The first of the bytes 0, 10, 13 and 26 in [from, to), or `to`. Ordinary text is scanned
// sixteen bytes at a time where the processor allows it, then in groups of four, so that a
// line of up to 80 characters is found without a loop whose length depends on it.
[[gnu::always_inline]] inline const char* FindSpecialByte(const char* from, const char* to) {
#if ZOVAVERE_SSE2
  if (to - from >= 16) {  // a short line (a count line) ends within the first sixteen
    if (const char* const special = FirstSpecialAmong(from, ControlMask(from))) return special;
    from += 16;
  }
  while (to - from >= 64) {
    const std::uint64_t mask =
        ControlMask(from) | ControlMask(from + 16) << 16 | ControlMask(from + 32) << 32 | ControlMask(from + 48) << 48;
    if (const char* const special = FirstSpecialAmong(from, mask)) return special;
    from += 64;
  }
  while (to - from >= 16) {
    if (const char* const special = FirstSpecialAmong(from, ControlMask(from))) return special;
    from += 16;
  }
#endif
  while (from < to && !kSpecialBytes[static_cast<unsigned char>(*from)]) ++from;
  return from;
}

// The end (the CR) of the usual line from `from`: one ended by CR LF before `to`, with none of
// 0, LF and 26, and no longer than the longest text. Null for any other line.
[[gnu::always_inline]] inline const char* UsualLineEnd(const char* from, const char* to) {
  const char* const special = FindSpecialByte(from, to);
  const bool usual = to - special >= 2 && special[0] == 13 && special[1] == 10 && special - from <= limits::kMaxTextLength;
  return usual ? special : nullptr;
}

// Plain codes, 32 to 127: a line of them holds no byte the reader stops at, and every shift of
// 1 to 126 keeps it within 33-253.
inline bool IsPlainCode(unsigned char code) { return code >= 32 && code < 128; }

#if ZOVAVERE_SSE2
// A mask of the bytes that are not plain among the sixteen at `from`: as signed bytes, those
// below 32.
inline std::uint64_t NotPlainMask(const char* from) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(32))));
}
#endif

// The first byte in [from, to) that is not plain, or `to`: in the usual text, the CR that ends
// the line. Scanned as FindSpecialByte scans.
[[gnu::always_inline]] inline const char* PlainEnd(const char* from, const char* to) {
#if ZOVAVERE_SSE2
  if (to - from >= 16) {
    if (const std::uint64_t mask = NotPlainMask(from)) return from + __builtin_ctzll(mask);
    from += 16;
  }
  while (to - from >= 64) {
    const std::uint64_t mask =
        NotPlainMask(from) | NotPlainMask(from + 16) << 16 | NotPlainMask(from + 32) << 32 | NotPlainMask(from + 48) << 48;
    if (mask != 0) return from + __builtin_ctzll(mask);
    from += 64;
  }
  while (to - from >= 16) {
    if (const std::uint64_t mask = NotPlainMask(from)) return from + __builtin_ctzll(mask);
    from += 16;
  }
#endif
  while (from < to && IsPlainCode(static_cast<unsigned char>(*from))) ++from;
  return from;
}

#if ZOVAVERE_SSE2
// Shifts the whole ordinary lines at the start of [from, from + count) into `to`: lines whose
// codes all stay within 0-255 when shifted, with none of 0, 10, 13 and 26 but the CR LF that
// ends each one, and clearly shorter than the longest text. Sixty-four bytes at a time, the
// CR LF kept; returns the bytes of the lines done, 0 when the first is not such a line.
inline std::size_t ShiftOrdinaryLines(char* to, const char* from, std::size_t count, int shift) {
  const __m128i steps = _mm_set1_epi8(static_cast<char>(shift));
  const __m128i lows = _mm_set1_epi8(static_cast<char>(std::max(0, -shift)));
  const __m128i highs = _mm_set1_epi8(static_cast<char>(std::min(255, 255 - shift)));
  struct Masks {
    std::uint64_t cr = 0, lf = 0, fine = 0;  // fine: a code within the range, or a CR or LF, and not 0 or 26
  };
  auto block = [&](std::size_t at, int lane, Masks& masks) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    const __m128i crs = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(13));
    const __m128i lfs = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(10));
    const __m128i lineEnds = _mm_or_si128(crs, lfs);
    const __m128i inside = _mm_cmpeq_epi8(_mm_or_si128(_mm_subs_epu8(bytes, highs), _mm_subs_epu8(lows, bytes)),
                                          _mm_setzero_si128());
    const __m128i bad = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kEndMark)));
    const int shiftBy = 16 * lane;
    masks.cr |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(crs))} << shiftBy;
    masks.lf |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(lfs))} << shiftBy;
    masks.fine |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_andnot_si128(bad, _mm_or_si128(inside, lineEnds))))}
                  << shiftBy;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_add_epi8(bytes, _mm_andnot_si128(lineEnds, steps)));
  };
  std::size_t lineStart = 0;               // of the line not yet known to end
  std::uint64_t carriageReturnBefore = 0;  // the bytes before ended with a CR
  for (std::size_t i = 0; i + 64 <= count && i + 64 - lineStart <= limits::kMaxTextLength; i += 64) {
    Masks masks;
    for (int lane = 0; lane < 4; ++lane) block(i + 16 * static_cast<std::size_t>(lane), lane, masks);
    if (~masks.fine != 0 || masks.lf != (masks.cr << 1 | carriageReturnBefore)) break;  // every LF right after a CR
    if (masks.lf != 0) lineStart = i + 64 - static_cast<std::size_t>(__builtin_clzll(masks.lf));  // after the last LF
    carriageReturnBefore = masks.cr >> 63;
  }
  return lineStart;
}
#endif

}  // namespace services::line_scans
