// The PC keyboard's codes for the keys of an SDL window. Alt means the left Alt key: the right
// one is AltGr on many layouts and types characters.
#include "host/window/window_keys.h"

#include <SDL_keyboard.h>

#include <optional>

#include "services/codepage437.h"

namespace host::window {
namespace {

using Kind = KeyAction::Kind;

struct Held {
  bool shift, ctrl, alt, numLock;
};

constexpr KeyAction Code(std::uint8_t code) { return {Kind::typed, {code, 0}}; }
constexpr KeyAction Scan(std::uint8_t scan) { return {Kind::typed, {0, scan}}; }

// The cursor keys: scan code alone, with Ctrl, with Alt.
struct MovementKey {
  std::uint8_t plain, ctrl, alt;
};

std::optional<MovementKey> MovementOf(SDL_Keycode keycode, bool numLock) {
  switch (keycode) {
    case SDLK_HOME: return MovementKey{71, 119, 151};
    case SDLK_UP: return MovementKey{72, 141, 152};
    case SDLK_PAGEUP: return MovementKey{73, 132, 153};
    case SDLK_LEFT: return MovementKey{75, 115, 155};
    case SDLK_RIGHT: return MovementKey{77, 116, 157};
    case SDLK_END: return MovementKey{79, 117, 159};
    case SDLK_DOWN: return MovementKey{80, 145, 160};
    case SDLK_PAGEDOWN: return MovementKey{81, 118, 161};
    case SDLK_INSERT: return MovementKey{82, 146, 162};
    case SDLK_DELETE: return MovementKey{83, 147, 163};
    default: break;
  }
  if (numLock) return std::nullopt;  // the keypad types its digits and point as text
  switch (keycode) {
    case SDLK_KP_7: return MovementOf(SDLK_HOME, false);
    case SDLK_KP_8: return MovementOf(SDLK_UP, false);
    case SDLK_KP_9: return MovementOf(SDLK_PAGEUP, false);
    case SDLK_KP_4: return MovementOf(SDLK_LEFT, false);
    case SDLK_KP_6: return MovementOf(SDLK_RIGHT, false);
    case SDLK_KP_1: return MovementOf(SDLK_END, false);
    case SDLK_KP_2: return MovementOf(SDLK_DOWN, false);
    case SDLK_KP_3: return MovementOf(SDLK_PAGEDOWN, false);
    case SDLK_KP_0: return MovementOf(SDLK_INSERT, false);
    case SDLK_KP_PERIOD: return MovementOf(SDLK_DELETE, false);
    default: return std::nullopt;
  }
}

KeyAction FunctionKey(int index, Held held) {  // index 0-11 for F1-F12
  if (index < 10) {
    const int base = held.alt ? 104 : held.ctrl ? 94 : held.shift ? 84 : 59;
    return Scan(static_cast<std::uint8_t>(base + index));
  }
  const int base = held.alt ? 139 : held.ctrl ? 137 : held.shift ? 135 : 133;
  return Scan(static_cast<std::uint8_t>(base + index - 10));
}

// The scan codes of the letter keys a-z, in alphabetical order.
constexpr std::uint8_t kLetterScans[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// Keys that type a character of their own: Alt gives the key's scan code; Ctrl gives a
// control code on a few of them; alone (or with Shift) they come as text.
KeyAction CharacterKey(SDL_Keycode keycode, Held held) {
  if (keycode >= SDLK_a && keycode <= SDLK_z) {
    const int letter = keycode - SDLK_a;
    if (held.alt) return Scan(kLetterScans[letter]);
    if (held.ctrl) return Code(static_cast<std::uint8_t>(letter + 1));
    return {};
  }
  if (keycode >= SDLK_0 && keycode <= SDLK_9) {
    const int digit = keycode - SDLK_0;
    if (held.alt) return Scan(static_cast<std::uint8_t>(digit == 0 ? 129 : 119 + digit));
    if (held.ctrl && digit == 2) return Scan(3);
    if (held.ctrl && digit == 6) return Code(30);
    return {};
  }
  struct Sign {
    SDL_Keycode keycode;
    std::uint8_t altScan;
    std::uint8_t ctrlCode;  // 0: none
  };
  static constexpr Sign kSigns[] = {
      {SDLK_MINUS, 130, 31},        {SDLK_EQUALS, 131, 0},   {SDLK_LEFTBRACKET, 26, 27},
      {SDLK_RIGHTBRACKET, 27, 29},  {SDLK_BACKSLASH, 43, 28}, {SDLK_SEMICOLON, 39, 0},
      {SDLK_QUOTE, 40, 0},          {SDLK_BACKQUOTE, 41, 0}, {SDLK_COMMA, 51, 0},
      {SDLK_PERIOD, 52, 0},         {SDLK_SLASH, 53, 0},     {SDLK_SPACE, 0, 32},
  };
  for (const Sign& sign : kSigns) {
    if (sign.keycode != keycode) continue;
    if (held.alt) return sign.altScan != 0 ? Scan(sign.altScan) : KeyAction{};
    if (held.ctrl && sign.ctrlCode != 0) return Code(sign.ctrlCode);
    return {};
  }
  return {};
}

}  // namespace

KeyAction TranslateKeyDown(SDL_Keycode keycode, std::uint16_t modifiers) {
  const Held held{(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0,
                  (modifiers & KMOD_LALT) != 0, (modifiers & KMOD_NUM) != 0};

  if (const auto movement = MovementOf(keycode, held.numLock)) {
    return Scan(held.alt ? movement->alt : held.ctrl ? movement->ctrl : movement->plain);
  }
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return FunctionKey(keycode - SDLK_F1, held);

  switch (keycode) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      if (held.alt) return {Kind::toggleFullScreen, {}};
      return Code(held.ctrl ? 10 : 13);
    case SDLK_ESCAPE:
      return held.alt ? Scan(1) : Code(27);
    case SDLK_BACKSPACE:
      return held.alt ? Scan(14) : Code(held.ctrl ? 127 : 8);
    case SDLK_TAB:
      if (held.alt) return Scan(165);
      if (held.ctrl) return Scan(148);
      return held.shift ? Scan(15) : Code(9);
    case SDLK_PAUSE:
    case SDLK_SCROLLLOCK:  // the Break key of keyboards without Pause
      return held.ctrl ? KeyAction{Kind::breakKey, {}} : KeyAction{};
    default:
      return CharacterKey(keycode, held);
  }
}

std::vector<Key> KeysOfText(std::string_view utf8) {
  std::vector<Key> keys;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > utf8.size()) {
      ++i;  // not the start of a whole character
      continue;
    }
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    bool whole = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) whole = false;
      point = point << 6 | (next & 0x3F);
    }
    if (!whole) {
      ++i;
      continue;
    }
    i += length;
    // Control codes come from the Ctrl keys only, never from a typed symbol (U+266A is not Enter).
    if (const auto code = services::CodeOfUnicode(point); code && *code >= 32) keys.push_back({*code, 0});
  }
  return keys;
}

}  // namespace host::window
