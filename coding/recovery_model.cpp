#include "coding/recovery_model.h"

namespace coding::recovery {

Score LineScore(const std::uint8_t* bytes, std::size_t size, int shift, bool closed, int* last) {
  Score score = 0;
  int previous = kLineEdge;
  for (std::size_t i = 0; i < size; ++i) {
    const int code = bytes[i] - shift;
    if (!ReadableAfter(previous, code)) return kNoScore;
    score += kTextModel[previous][code];
    previous = code;
  }
  if (closed) score += kTextModel[previous][kLineEdge];
  if (last != nullptr) *last = previous;
  return score;
}

std::string Lowered(const std::uint8_t* bytes, std::size_t size, int shift) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(bytes[i] - shift);
  return text;
}

}  // namespace coding::recovery
