// The one mapping between the program's 8-bit character codes (code page 437) and Unicode.
// Glyph rasterising, the UTF-8 transcript, snapshots and typed characters all use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The Unicode code point shown for a character code (0 is shown as a blank).
char32_t UnicodeOfCode(std::uint8_t code);

// The character code that shows a Unicode code point, if code page 437 holds it.
std::optional<std::uint8_t> CodeOfUnicode(char32_t point);

// Appends the UTF-8 form of a character code to out.
void AppendUtf8OfCode(std::string& out, std::uint8_t code);
// The UTF-8 form of the codes.
std::string Utf8OfCodes(std::string_view codes);

// The most bytes the UTF-8 form of one code takes.
inline constexpr std::size_t kLongestUtf8 = 3;

// Writes the UTF-8 form of the codes at out (room for kLongestUtf8 bytes a code and one byte
// more); returns the end of what was written.
char* EncodeUtf8(std::string_view codes, char* out);

// Appends the UTF-8 form of a code point to out.
void AppendUtf8(std::string& out, char32_t point);

// The character a whole UTF-8 sequence at the start of `bytes` stands for, and the sequence's
// length (1 to 4); nothing when the bytes do not start with one: a stray continuation byte, a
// cut sequence, an overlong form, a surrogate or a point beyond U+10FFFF.
struct Utf8Character {
  char32_t point;
  std::size_t length;
};
std::optional<Utf8Character> DecodeUtf8Character(std::string_view bytes);

}  // namespace base
