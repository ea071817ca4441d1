// The text model of the recovery decoder: how likely each character of a line is after the
// one before it. A table of the natural logarithms of pair probabilities over the codes 0-255
// and a line-edge mark, in fixed point, made at build time by tools/text_model.cpp.
#pragma once

#include <cstdint>
#include <string_view>

namespace coding {

inline constexpr int kLineEdge = 256;  // before a line's first character and after its last
inline constexpr int kSymbols = 257;
inline constexpr int kTextModelScale = 256;        // table units a nat
inline constexpr std::int16_t kImpossiblePair = -32768;  // 0 and 26, which no line holds

// kTextModel[a][b]: ln P(b follows a) in kTextModelScale units.
extern const std::int16_t kTextModel[kSymbols][kSymbols];

}  // namespace coding
