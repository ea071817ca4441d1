// Fast tests and moves of runs of character codes, for the short texts of the screen, the
// transcript and the file buffer. They check nothing and raise nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/simd.h"

namespace base {

// Tests of the codes of a text, for the short texts of the screen and the transcript.
#if ZOVAVERE_SSE2
// Sixteen codes at a time where the processor allows it: a text of 16 or more as blocks, the
// last overlapping the one before, and a shorter one as one block (ShortBlock).
namespace text_scan {
// The codes of a text of 1 to 15 codes as one block, every lane one of them and every one in a
// lane, so that a test or a shift of the block is one of every code with no loop: 8 to 15 as
// the first eight and the last eight, 4 to 7 as the first four and the last four (twice), 1 to 3
// as the first, the middle and the last (twice) in every four.
[[gnu::always_inline]] inline __m128i ShortBlock(const char* from, std::size_t n) {
  auto loadHalf = [](const char* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); };
  if (n >= 8) return _mm_unpacklo_epi64(loadHalf(from), loadHalf(from + n - 8));
  if (n >= 4) {
    int first, last;
    std::memcpy(&first, from, 4);
    std::memcpy(&last, from + n - 4, 4);
    return _mm_set_epi32(last, first, last, first);
  }
  const auto code = [from](std::size_t i) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(from[i])); };
  return _mm_set1_epi32(static_cast<int>(code(0) | code(n / 2) << 8 | code(n - 1) << 16 | code(n - 1) << 24));
}

// Puts the codes of a block laid out as ShortBlock lays out a text of n codes back in their
// places at `to`.
[[gnu::always_inline]] inline void StoreShortBlock(char* to, std::size_t n, __m128i block) {
  if (n >= 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), block);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + n - 8), _mm_unpackhi_epi64(block, block));
    return;
  }
  const auto firstWord = static_cast<std::uint32_t>(_mm_cvtsi128_si32(block));
  if (n >= 4) {
    const auto lastWord = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(block, 4)));
    std::memcpy(to, &firstWord, 4);
    std::memcpy(to + n - 4, &lastWord, 4);
    return;
  }
  to[0] = static_cast<char>(firstWord);
  to[n / 2] = static_cast<char>(firstWord >> 8);
  to[n - 1] = static_cast<char>(firstWord >> 16);
}

[[gnu::always_inline]] inline bool AnyOutside(std::string_view text, unsigned lowest, unsigned highest) {
  const std::size_t n = text.size();
  const char* const from = text.data();
  const __m128i lows = _mm_set1_epi8(static_cast<char>(lowest));
  const __m128i highs = _mm_set1_epi8(static_cast<char>(highest));
  auto outside = [&](__m128i codes) { return _mm_or_si128(_mm_subs_epu8(lows, codes), _mm_subs_epu8(codes, highs)); };
  auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  __m128i found;
  if (n >= 16) {
    found = outside(load(from + n - 16));
    for (std::size_t i = 0; i + 16 < n; i += 16) found = _mm_or_si128(found, outside(load(from + i)));
  } else if (n > 0) {
    found = outside(ShortBlock(from, n));
  } else {
    return false;
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(found, _mm_setzero_si128())) != 0xFFFF;
}
}  // namespace text_scan

// Whether the text holds a code below `bound`.
inline bool AnyCodeBelow(std::string_view text, unsigned bound) { return text_scan::AnyOutside(text, bound, 255); }
// Whether the text holds a code below `lowest` or above `highest`.
inline bool AnyCodeOutside(std::string_view text, unsigned lowest, unsigned highest) {
  return text_scan::AnyOutside(text, lowest, highest);
}
#else
// Without SSE2 (or with ZOVAVERE_NO_SIMD), eight codes at a time in a word.
namespace text_scan {
inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;
inline std::uint64_t Word(const char* from) {
  std::uint64_t word;
  std::memcpy(&word, from, sizeof word);
  return word;
}
// Nonzero when a byte of the word is below n, or above n (a byte's flag is exact when it is
// the first such byte; those after it do not matter for "any").
inline std::uint64_t Below(std::uint64_t x, unsigned n) { return (x - kOnes * n) & ~x & kHighBits; }
inline std::uint64_t Above(std::uint64_t x, unsigned n) { return ((x + kOnes * (127 - n)) | x) & kHighBits; }
// `filler` stands for the bytes past a text shorter than a word: one that fails the test.
template <typename Test>
[[gnu::always_inline]] inline bool Any(std::string_view text, Test test, unsigned char filler) {
  const std::size_t n = text.size();
  if (n < 8) {
    char word[8];
    std::memset(word, filler, sizeof word);
    std::memcpy(word, text.data(), n);
    return test(Word(word)) != 0;
  }
  std::uint64_t found = 0;
  for (std::size_t i = 0; i + 8 < n; i += 8) found |= test(Word(text.data() + i));
  return (found | test(Word(text.data() + n - 8))) != 0;  // the last eight, overlapping
}
}  // namespace text_scan

// Whether the text holds a code below `bound` (at most 128).
inline bool AnyCodeBelow(std::string_view text, unsigned bound) {
  return text_scan::Any(text, [bound](std::uint64_t x) { return text_scan::Below(x, bound); }, 0xFF);
}
// Whether the text holds a code below `lowest` (at most 128) or above `highest` (at most 127).
inline bool AnyCodeOutside(std::string_view text, unsigned lowest, unsigned highest) {
  return text_scan::Any(
      text, [=](std::uint64_t x) { return text_scan::Below(x, lowest) | text_scan::Above(x, highest); },
      static_cast<unsigned char>(lowest));
}
#endif

// Copies the codes to `to`; short texts (a progress line and its pieces) with a few fixed-size
// moves that overlap, instead of a call.
[[gnu::always_inline]] inline void CopyCodes(char* to, std::string_view from) {
  const std::size_t n = from.size();
  const char* const f = from.data();
  if (n > 32 && n <= 64) {
    std::memcpy(to, f, 32);
    std::memcpy(to + n - 32, f + n - 32, 32);
  } else if (n > 16 && n <= 32) {
    std::memcpy(to, f, 16);
    std::memcpy(to + n - 16, f + n - 16, 16);
  } else if (n >= 8 && n <= 16) {
    std::memcpy(to, f, 8);
    std::memcpy(to + n - 8, f + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(to, f, 4);
    std::memcpy(to + n - 4, f + n - 4, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) to[i] = f[i];
  } else {
    std::memcpy(to, f, n);
  }
}

// Whether the codes at `at` are those of the text, tested in the same way.
[[gnu::always_inline]] inline bool SameCodes(const char* at, std::string_view text) {
  const std::size_t n = text.size();
  const char* const t = text.data();
  if (n >= 8 && n <= 16) {
    std::uint64_t a[2], b[2];
    std::memcpy(&a[0], at, 8);
    std::memcpy(&a[1], at + n - 8, 8);
    std::memcpy(&b[0], t, 8);
    std::memcpy(&b[1], t + n - 8, 8);
    return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
  }
  if (n >= 4 && n < 8) {
    std::uint32_t a[2], b[2];
    std::memcpy(&a[0], at, 4);
    std::memcpy(&a[1], at + n - 4, 4);
    std::memcpy(&b[0], t, 4);
    std::memcpy(&b[1], t + n - 4, 4);
    return ((a[0] ^ b[0]) | (a[1] ^ b[1])) == 0;
  }
  return std::memcmp(at, t, n) == 0;
}

// Sets `n` bytes at `to` to `value`, in the same way.
[[gnu::always_inline]] inline void FillCodes(void* to, unsigned char value, std::size_t n) {
  auto* const t = static_cast<char*>(to);
  const std::uint64_t word = 0x0101010101010101 * std::uint64_t{value};  // the value in every byte
  // Fixed-size sets, which the compiler makes from the value in a register (a block built in
  // memory and read back as one would stall on the read).
  if (n > 32 && n <= 64) {
    std::memset(t, value, 32);
    std::memset(t + n - 32, value, 32);
  } else if (n >= 16 && n <= 32) {
    std::memset(t, value, 16);
    std::memset(t + n - 16, value, 16);
  } else if (n >= 8 && n < 16) {
    std::memcpy(t, &word, 8);
    std::memcpy(t + n - 8, &word, 8);
  } else if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<char>(value);
  } else {
    std::memset(t, value, n);
  }
}

}  // namespace base
