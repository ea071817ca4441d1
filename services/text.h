// Texts (0-32,767 eight-bit character codes) and the helpers that take them apart and build
// them. A helper that cannot do its job raises run-time error 5.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/limits.h"
#include "services/runtime_error.h"

namespace services {

using Text = std::string;

// The helpers the per-character loops call are inline, so that such a loop is as fast as one
// written on the bytes themselves.
inline int TextLength(std::string_view text) { return static_cast<int>(text.size()); }
Text LeftPart(std::string_view text, int n, const Where& where = Where::current());
Text RightPart(std::string_view text, int n, const Where& where = Where::current());
Text JoinText(std::string_view a, std::string_view b, const Where& where = Where::current());
bool SameText(std::string_view a, std::string_view b);
Text RepeatChar(int count, int code, const Where& where = Where::current());

// Error 5 for the inline helpers: the place travels by value, so a loop calling them keeps
// nothing in memory for the rare failure.
[[noreturn, gnu::cold, gnu::noinline]] inline void RaiseIllegalFunctionCall(Where where) { RaiseRuntimeError(5, where); }

inline int CharCode(std::string_view text, const Where& where = Where::current()) {
  if (text.empty()) [[unlikely]] RaiseRuntimeError(5, where);
  return static_cast<unsigned char>(text[0]);
}

// Every character code once, in order: what a one-character text views.
inline constexpr std::array<char, 256> kEveryCode = [] {
  std::array<char, 256> codes{};
  for (int code = 0; code < 256; ++code) codes[static_cast<std::size_t>(code)] = static_cast<char>(code);
  return codes;
}();

// The text of one character that CharFromCode gives. It views a fixed table, so making one
// costs nothing; it becomes a Text wherever one is needed.
class Character {
 public:
  constexpr explicit Character(unsigned char code) : code_(code) {}
  constexpr operator std::string_view() const { return {&kEveryCode[code_], 1}; }
  operator Text() const { return Text(1, static_cast<char>(code_)); }

 private:
  unsigned char code_;
};

inline Character CharFromCode(int code, Where where = Where::current()) {
  if (code < 0 || code > 255) [[unlikely]] RaiseIllegalFunctionCall(where);
  return Character(static_cast<unsigned char>(code));
}

// JoinText(text, piece) stored back into text, without copying text.
inline void AppendText(Text& text, std::string_view piece, const Where& where = Where::current()) {
  if (text.size() + piece.size() > static_cast<std::size_t>(limits::kMaxTextLength)) [[unlikely]] {
    RaiseRuntimeError(5, where);
  }
  text.append(piece);
}

// The code of the i-th character (1-based), for the coders' per-character loops.
inline int CharCodeAt(std::string_view text, int i) { return static_cast<unsigned char>(text[i - 1]); }

}  // namespace services
