#include "coding/recovery_model.h"

#include <algorithm>
#include <cstring>

namespace coding::recovery {

namespace {

// Whether every byte lowered by `shift` is a code the line reader can return: above the shift,
// not a coded 26, and a coded 13 only right after a coded 10. The first two tests run over the
// line a block at a time without a branch (the compiler vectorises them); coded 13s are rare
// and looked up.
bool Readable(const std::uint8_t* bytes, std::size_t size, int shift) {
  const auto low = static_cast<std::uint8_t>(shift);
  const auto endMark = static_cast<std::uint8_t>(shift + 26);
  constexpr std::size_t kBlock = 64;  // looked at whole, a long line given up at its first bad block
  for (std::size_t from = 0; from < size; from += kBlock) {
    const std::size_t to = std::min(size, from + kBlock);
    std::uint8_t bad = 0;
    for (std::size_t i = from; i < to; ++i) bad |= static_cast<std::uint8_t>((bytes[i] <= low) | (bytes[i] == endMark));
    if (bad != 0) return false;
  }
  if (shift + 13 > 255) return true;
  const auto cr = static_cast<std::uint8_t>(shift + 13);
  for (const std::uint8_t* at = bytes; (at = static_cast<const std::uint8_t*>(std::memchr(at, cr, static_cast<std::size_t>(bytes + size - at)))) != nullptr; ++at) {
    if (at == bytes || at[-1] != cr - 3) return false;
  }
  return true;
}

}  // namespace

Score LineScore(const std::uint8_t* bytes, std::size_t size, int shift, bool closed, int* last) {
  if (!Readable(bytes, size, shift)) return kNoScore;
  Score score = 0;
  int previous = kLineEdge;
  for (std::size_t i = 0; i < size; ++i) {
    const int code = bytes[i] - shift;
    score += kTextModel[previous][code];
    previous = code;
  }
  if (closed) score += kTextModel[previous][kLineEdge];
  if (last != nullptr) *last = previous;
  return score;
}

std::string Lowered(const std::uint8_t* bytes, std::size_t size, int shift) {
  std::string text(size, '\0');
  // Through a plain pointer and in bytes, so that the compiler vectorises the loop.
  char* out = text.data();
  const auto by = static_cast<std::uint8_t>(shift);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i] - by));
  return text;
}

}  // namespace coding::recovery
