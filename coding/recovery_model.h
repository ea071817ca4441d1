// The recovery decoder's reading of one line: its codes lowered by a shift, checked against
// what the line reader can return, and scored by the text model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "coding/recovery_scores.h"

namespace coding::recovery {

// A code the line reader can return after `previous` (kLineEdge at a line's start): 1-255 but
// 26, and 13 only right after a 10.
inline bool ReadableAfter(int previous, int code) {
  return code >= 1 && code <= 255 && code != 26 && (code != 13 || previous == 10);
}

// Whether every byte lowered by `shift` is a code the line reader can return: above the shift,
// not a coded 26, and a coded 13 only right after a coded 10.
bool Readable(const std::uint8_t* bytes, std::size_t size, int shift);

// The score of the line whose bytes, lowered by `shift`, are its codes: the pairs from the
// line-edge mark to the last code, and back to the mark when `closed` (a whole line);
// kNoScore when a code is not readable. `last` receives the last code.
Score LineScore(const std::uint8_t* bytes, std::size_t size, int shift, bool closed, int* last = nullptr);

// How a line's score changes when the code `put` is put between the codes `before` (kLineEdge at
// the line's start) and `after`: the pair before-after becomes before-put and put-after.
inline Score ScoreChangeOfPutting(int before, int put, int after) {
  return kTextModel[before][put] + kTextModel[put][after] - kTextModel[before][after];
}

// The codes of those bytes lowered by `shift`; into `text`, which keeps its room.
std::string Lowered(const std::uint8_t* bytes, std::size_t size, int shift);
void LowerInto(const std::uint8_t* bytes, std::size_t size, int shift, std::string& text);

}  // namespace coding::recovery
