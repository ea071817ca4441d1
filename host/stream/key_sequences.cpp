// xterm (and Linux console) key sequences to PC scan codes.
#include "host/stream/key_sequences.h"

#include <cstddef>
#include <string>

#include "base/codepage437.h"
#include "base/scan_codes.h"

namespace host {
namespace {

using namespace host::scan;

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;
// Counted with the introducer but without the Esc, so input that never sends a final byte cannot
// grow the sequence without end.
constexpr std::size_t kMaxSequence = 16;

// Ctrl changes only the cursor keys, Home and End; F1-F4 and Shift+Tab give the same scan code
// with or without it.
std::optional<std::uint8_t> LetterKey(char final, bool ctrl) {
  switch (final) {
    case 'A': return ctrl ? kCtrlUp : kUp;
    case 'B': return ctrl ? kCtrlDown : kDown;
    case 'C': return ctrl ? kCtrlRight : kRight;
    case 'D': return ctrl ? kCtrlLeft : kLeft;
    case 'H': return ctrl ? kCtrlHome : kHome;
    case 'F': return ctrl ? kCtrlEnd : kEnd;
    case 'P': return kF1;
    case 'Q': return kF1 + 1;
    case 'R': return kF1 + 2;
    case 'S': return kF1 + 3;
    case 'Z': return kShiftTab;
    default: return std::nullopt;
  }
}

// The numbers skip 16 and 22, so each run of function keys has its own offset: 15 gives kF1 + 4
// (F5), 17 gives kF1 + 5 (F6) and 21 gives kF1 + 9 (F10).
std::optional<std::uint8_t> TildeKey(int number, bool ctrl) {
  switch (number) {
    case 1: case 7: return ctrl ? kCtrlHome : kHome;
    case 2: return kInsert;
    case 3: return kDelete;
    case 4: case 8: return ctrl ? kCtrlEnd : kEnd;
    case 5: return ctrl ? kCtrlPageUp : kPageUp;
    case 6: return ctrl ? kCtrlPageDown : kPageDown;
    case 11: case 12: case 13: case 14: case 15: return static_cast<std::uint8_t>(kF1 + number - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<std::uint8_t>(kF1 + 5 + number - 17);
    case 23: return kF11;
    case 24: return kF12;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<Key> KeyOfSequence(std::string_view afterEscape) {
  if (afterEscape.size() < 2) return std::nullopt;
  const char introducer = afterEscape[0];
  const char final = afterEscape.back();
  if (introducer == 'O') {
    if (afterEscape.size() != 2) return std::nullopt;
    const auto scan = LetterKey(final, false);
    return scan ? std::optional<Key>(Key{0, *scan}) : std::nullopt;
  }
  if (introducer != '[') return std::nullopt;
  // Tested before the parameters are read, since the second '[' would be refused there as neither
  // a digit nor a semicolon.
  if (afterEscape.size() == 3 && afterEscape[1] == '[') {  // the Linux console's F1-F5
    if (final < 'A' || final > 'E') return std::nullopt;
    return Key{0, static_cast<std::uint8_t>(kF1 + (final - 'A'))};
  }
  // Parameters: "n" or "n;m", m being the modifier (5 for Ctrl).
  const std::string_view parameters = afterEscape.substr(1, afterEscape.size() - 2);
  int first = 0;
  int modifier = 1;
  bool second = false;
  for (const char c : parameters) {
    if (c == ';') {
      second = true;
      // The default of 1 is cleared before digits are added, or the 5 of "1;5" would become 15.
      // For "[1;5D" this leaves first = 1 and modifier = 5, which is Ctrl+Left.
      modifier = 0;
    } else if (c >= '0' && c <= '9') {
      int& value = second ? modifier : first;
      value = value * 10 + (c - '0');
      // Checked after each digit, so the value is at most 1000 before the next one and the
      // multiplication cannot overflow.
      if (value > 1000) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Other modifiers are not told apart: "[1;2A" gives the same key as "[A".
  const bool ctrl = modifier == 5;
  const auto scan = final == '~' ? TildeKey(first, ctrl) : LetterKey(final, ctrl);
  return scan ? std::optional<Key>(Key{0, *scan}) : std::nullopt;
}

// 0x80-0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong forms, so they
// give 0 like ASCII.
std::size_t Utf8LengthOfLead(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  return 0;
}

std::optional<Key> KeyOfUtf8(std::string_view bytes) {
  const auto character = base::DecodeUtf8Character(bytes);
  if (!character || character->length < 2 || character->length != bytes.size()) return std::nullopt;
  const auto code = base::CodeOfUnicode(character->point);
  // Code 0 with scan 0 means no key, so it must not come out as a character.
  if (!code || *code == 0) return std::nullopt;
  return Key{*code, 0};
}

namespace {

// A lead byte and what follows it: one key for a whole sequence of a code page 437 character;
// otherwise the lead alone, and the bytes after it are read again as keys.
Key DecodeUtf8(std::uint8_t lead, InputBytes& input) {
  char bytes[3] = {static_cast<char>(lead)};
  const std::size_t length = Utf8LengthOfLead(lead);
  std::size_t got = 1;
  while (got < length) {
    const int next = input.peekByte();
    // Peeking first leaves a byte that does not continue the sequence in the input, to be read as
    // the next key.
    if (next < 0 || (next & 0xC0) != 0x80) break;
    bytes[got++] = static_cast<char>(input.nextByte());
  }
  // On failure the bytes go back last first, so they are read again in their old order; with a
  // length of at most 3 that is never more than two bytes.
  if (const auto key = KeyOfUtf8(std::string_view(bytes, got))) return *key;
  while (got > 1) input.putBack(static_cast<std::uint8_t>(bytes[--got]));
  return {lead, 0};
}

}  // namespace

Key DecodeKey(std::uint8_t first, InputBytes& input) {
  if (first == '\n') return {kEnter, 0};
  if (first == '\r') {
    if (input.peekByte() == '\n') input.nextByte();
    return {kEnter, 0};
  }
  if (Utf8LengthOfLead(first) != 0) return DecodeUtf8(first, input);
  if (first != kEscape) return {first, 0};
  const int introducer = input.peekByte();
  // The byte was only peeked at, so after Esc and 'x' the 'x' is still there as the next key.
  if (introducer != '[' && introducer != 'O') return {kEscape, 0};
  std::string sequence(1, static_cast<char>(input.nextByte()));
  for (;;) {
    const int next = input.nextByte();
    // Input that ends inside a sequence gives no key, not an Esc.
    if (next < 0) return {};
    sequence += static_cast<char>(next);
    // ESC [ [ and one letter are the Linux console's F1-F5.
    const bool finalByte = next >= 0x40 && next <= 0x7E && sequence != "[[";
    // '[' itself lies in the final byte range, so "[[" is exempted to let its letter be read;
    // after 'O' one byte always ends the sequence.
    if (finalByte || introducer == 'O' || sequence.size() >= kMaxSequence) break;
  }
  // An unknown sequence is already taken from the input, so it vanishes as a whole and its bytes
  // are not typed as characters.
  return KeyOfSequence(sequence).value_or(Key{});
}

}  // namespace host
