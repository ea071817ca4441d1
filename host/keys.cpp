// The one table of the PC keyboard's codes, for every host with key events.
#include "host/keys.h"

#include <optional>

#include "base/codepage437.h"
#include "base/scan_codes.h"

namespace host {
namespace {

using Kind = KeyAction::Kind;
using Name = KeyPress::Name;

constexpr KeyAction Code(std::uint8_t code) { return {Kind::typed, {code, 0}}; }
constexpr KeyAction Scan(std::uint8_t scan) { return {Kind::typed, {0, scan}}; }

// The cursor keys: scan code alone, with Ctrl, with Alt.
struct MovementKey {
  std::uint8_t plain, ctrl, alt;
};

std::optional<MovementKey> MovementOf(Name name) {
  switch (name) {
    case Name::home: return MovementKey{scan::kHome, scan::kCtrlHome, 151};
    case Name::up: return MovementKey{scan::kUp, scan::kCtrlUp, 152};
    case Name::pageUp: return MovementKey{scan::kPageUp, scan::kCtrlPageUp, 153};
    case Name::left: return MovementKey{scan::kLeft, scan::kCtrlLeft, 155};
    case Name::right: return MovementKey{scan::kRight, scan::kCtrlRight, 157};
    case Name::end: return MovementKey{scan::kEnd, scan::kCtrlEnd, 159};
    case Name::down: return MovementKey{scan::kDown, scan::kCtrlDown, 160};
    case Name::pageDown: return MovementKey{scan::kPageDown, scan::kCtrlPageDown, 161};
    case Name::insert: return MovementKey{scan::kInsert, scan::kCtrlInsert, 162};
    case Name::deleteKey: return MovementKey{scan::kDelete, scan::kCtrlDelete, 163};
    default: return std::nullopt;
  }
}

// The keypad without Num Lock: 7 8 9 / 4 6 / 1 2 3 / 0 and the point are the cursor keys.
std::optional<MovementKey> KeypadMovementOf(KeyPress key) {
  static constexpr Name kDigitKeys[10] = {Name::insert, Name::end,  Name::down,   Name::pageDown, Name::left,
                                          Name::other,  Name::right, Name::home,  Name::up,       Name::pageUp};
  if (key.name == Name::keypadPoint) return MovementOf(Name::deleteKey);
  if (key.name == Name::keypadDigit && key.number >= 0 && key.number <= 9) return MovementOf(kDigitKeys[key.number]);
  return std::nullopt;
}

KeyAction FunctionKey(int index, Modifiers held) {  // index 0-11 for F1-F12
  if (index < 10) {
    const int base = held.alt ? 104 : held.ctrl ? 94 : held.shift ? 84 : scan::kF1;
    return Scan(static_cast<std::uint8_t>(base + index));
  }
  const int base = held.alt ? 139 : held.ctrl ? 137 : held.shift ? 135 : scan::kF11;
  return Scan(static_cast<std::uint8_t>(base + index - 10));
}

// The scan codes of the letter keys a-z, in alphabetical order.
constexpr std::uint8_t kLetterScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Keys that type a character of their own: Alt gives the key's scan code; Ctrl gives a
// control code on a few of them; alone (or with Shift) they come as text.
KeyAction CharacterKey(char character, Modifiers held) {
  if (character >= 'a' && character <= 'z') {
    const int letter = character - 'a';
    if (held.alt) return Scan(kLetterScans[letter]);
    if (held.ctrl) return Code(static_cast<std::uint8_t>(letter + 1));
    return {};
  }
  if (character >= '0' && character <= '9') {
    const int digit = character - '0';
    if (held.alt) return Scan(static_cast<std::uint8_t>(digit == 0 ? scan::kAlt0 : scan::kAlt1 - 1 + digit));
    if (held.ctrl && digit == 2) return Scan(3);
    if (held.ctrl && digit == 6) return Code(30);
    return {};
  }
  struct Sign {
    char character;
    std::uint8_t altScan;
    std::uint8_t ctrlCode;  // 0: none
  };
  static constexpr Sign kSigns[] = {
      {'-', 130, 31}, {'=', 131, 0}, {'[', 26, 27}, {']', 27, 29}, {'\\', 43, 28}, {';', 39, 0},
      {'\'', 40, 0},  {'`', 41, 0},  {',', 51, 0},  {'.', 52, 0},  {'/', 53, 0},   {' ', 0, 32},
  };
  for (const Sign& sign : kSigns) {
    if (sign.character != character) continue;
    if (held.alt) return sign.altScan != 0 ? Scan(sign.altScan) : KeyAction{};
    if (held.ctrl && sign.ctrlCode != 0) return Code(sign.ctrlCode);
    return {};
  }
  return {};
}

}  // namespace

KeyAction TranslateKeyDown(KeyPress key, Modifiers held) {
  std::optional<MovementKey> movement = MovementOf(key.name);
  if (!movement && !held.numLock) movement = KeypadMovementOf(key);  // with Num Lock: digits as text
  if (movement) return Scan(held.alt ? movement->alt : held.ctrl ? movement->ctrl : movement->plain);

  switch (key.name) {
    case Name::function:
      if (key.number >= 1 && key.number <= 12) return FunctionKey(key.number - 1, held);
      return {};
    case Name::enter:
    case Name::keypadEnter:
      if (held.alt) return {Kind::toggleFullScreen, {}};
      return Code(held.ctrl ? 10 : 13);
    case Name::escape:
      return held.alt ? Scan(1) : Code(27);
    case Name::backspace:
      return held.alt ? Scan(14) : Code(held.ctrl ? 127 : 8);
    case Name::tab:
      if (held.alt) return Scan(165);
      if (held.ctrl) return Scan(148);
      return held.shift ? Scan(scan::kShiftTab) : Code(9);
    case Name::pause:
    case Name::scrollLock:  // the Break key of keyboards without Pause
      return held.ctrl ? KeyAction{Kind::breakKey, {}} : KeyAction{};
    case Name::character:
      return CharacterKey(key.character, held);
    default:
      return {};
  }
}

std::vector<Key> KeysOfText(std::string_view utf8) {
  std::vector<Key> keys;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto character = base::DecodeUtf8Character(utf8.substr(i));
    if (!character) {
      ++i;  // not the start of a whole character
      continue;
    }
    i += character->length;
    // Control codes come from the Ctrl keys only, never from a typed symbol (U+266A is not Enter).
    if (const auto code = base::CodeOfUnicode(character->point); code && *code >= 32) keys.push_back({*code, 0});
  }
  return keys;
}

}  // namespace host
