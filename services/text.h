// Texts (0-32,767 eight-bit character codes) and the helpers that take them apart and build
// them. A helper that cannot do its job raises run-time error 5.
#pragma once

#include <string>
#include <string_view>

#include "services/limits.h"
#include "services/runtime_error.h"

namespace services {

using Text = std::string;

int TextLength(std::string_view text);
Text LeftPart(std::string_view text, int n, const Where& where = Where::current());
Text RightPart(std::string_view text, int n, const Where& where = Where::current());
Text JoinText(std::string_view a, std::string_view b, const Where& where = Where::current());
bool SameText(std::string_view a, std::string_view b);
int CharCode(std::string_view text, const Where& where = Where::current());
Text CharFromCode(int code, const Where& where = Where::current());
Text RepeatChar(int count, int code, const Where& where = Where::current());

// JoinText(text, piece) stored back into text, without copying text: the way a line is built
// character by character.
inline void AppendText(Text& text, std::string_view piece, const Where& where = Where::current()) {
  if (text.size() + piece.size() > static_cast<std::size_t>(limits::kMaxTextLength)) {
    RaiseRuntimeError(5, where);
  }
  text.append(piece);
}

// The code of the i-th character (1-based), for the coders' per-character loops.
inline int CharCodeAt(std::string_view text, int i) { return static_cast<unsigned char>(text[i - 1]); }

}  // namespace services
