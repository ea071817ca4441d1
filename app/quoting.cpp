// Names quoted for messages.
#include "app/quoting.h"

#include <cstdio>

#include "services/codepage437.h"

namespace app {
namespace {

constexpr std::string_view kPlainPunctuation = "-_./,+=:@%^";

// Spelled-out ranges keep the answer independent of the locale, which isalnum would follow.
bool IsPlainAscii(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         kPlainPunctuation.find(c) != std::string_view::npos;
}

// A byte as the shell writes it inside $'...'.
std::string Escaped(unsigned char byte) {
  switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: {
      char text[8];
      // Three digits are the most an octal escape takes, so no digit after it can be read into it:
      // byte 0x1B gives \033.
      std::snprintf(text, sizeof text, "\\%03o", byte);
      return text;
    }
  }
}

}  // namespace

std::string QuotedName(std::string_view name) {
  // An empty name is not plain, so it comes out as '' and stays visible in a message.
  bool plain = !name.empty();
  for (std::size_t i = 0; i < name.size() && plain;) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x80) {
      plain = IsPlainAscii(name[i]);
      ++i;
      continue;
    }
    const auto character = services::DecodeUtf8Character(name.substr(i));
    plain = character && character->point >= 0xA0;  // no C1 control
    // A failed decode leaves i where it is; plain is then false, which ends the loop.
    if (character) i += character->length;
  }
  if (plain) return std::string(name);

  std::string quoted = "'";
  bool inEscape = false;  // within $'...'
  // Closes $'...' and opens '...' in one step, so a, newline, b becomes 'a'$'\n''b'. Printable
  // characters, the backslash among them, thus stay out of $'...', where a backslash would start
  // an escape.
  auto leaveEscape = [&] {
    if (inEscape) quoted += "''";
    inEscape = false;
  };
  for (std::size_t i = 0; i < name.size();) {
    const auto byte = static_cast<unsigned char>(name[i]);
    std::size_t length = 1;
    bool printable = byte >= 0x20 && byte < 0x7F;
    if (byte >= 0x80) {
      const auto character = services::DecodeUtf8Character(name.substr(i));
      printable = character && character->point >= 0xA0;
      if (character) length = character->length;
    }
    if (printable) {
      leaveEscape();
      if (byte == '\'') {
        quoted += "'\\''";
      } else {
        quoted.append(name.substr(i, length));
      }
    } else {
      // With nothing quoted yet, the opening quote itself turns into $', which avoids an empty ''
      // in front.
      if (!inEscape) quoted = quoted == "'" ? "$'" : quoted + "'$'";
      inEscape = true;
      // A C1 control decodes as two bytes, and each gets its own escape; an undecodable byte goes
      // alone, with length 1.
      for (std::size_t k = 0; k < length; ++k) quoted += Escaped(static_cast<unsigned char>(name[i + k]));
    }
    i += length;
  }
  quoted += "'";
  return quoted;
}

}  // namespace app
