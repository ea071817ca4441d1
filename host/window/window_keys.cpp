// SDL's keycodes and modifiers as the hosts' key names. SDL names a character key by the
// character it types alone on the user's layout, as the key table does.
#include "host/window/window_keys.h"

#include <SDL_keyboard.h>

namespace host::window {
namespace {

using Name = KeyPress::Name;

// Takes the contiguous keycode ranges by subtraction, then single keys by the switch. A keycode in
// neither, such as an accented letter on the user's layout, gives an empty KeyPress.
KeyPress PressOf(SDL_Keycode keycode) {
  // SDLK_F1 to SDLK_F12 are consecutive, so SDLK_F3 gives 2 + 1 = 3.
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return {Name::function, 0, static_cast<int>(keycode - SDLK_F1) + 1};
  if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) return {Name::keypadDigit, 0, static_cast<int>(keycode - SDLK_KP_1) + 1};
  // These keycodes equal their ASCII codes, so the cast to char loses nothing; letters are lower
  // case even with Shift held.
  if ((keycode >= SDLK_a && keycode <= SDLK_z) || (keycode >= SDLK_0 && keycode <= SDLK_9)) {
    return {Name::character, static_cast<char>(keycode), 0};
  }
  switch (keycode) {
    case SDLK_MINUS: case SDLK_EQUALS: case SDLK_LEFTBRACKET: case SDLK_RIGHTBRACKET:
    case SDLK_BACKSLASH: case SDLK_SEMICOLON: case SDLK_QUOTE: case SDLK_BACKQUOTE:
    case SDLK_COMMA: case SDLK_PERIOD: case SDLK_SLASH: case SDLK_SPACE:
      return {Name::character, static_cast<char>(keycode), 0};
    // SDL numbers keypad 0 after keypad 9, so the subtraction above would make it 10.
    case SDLK_KP_0: return {Name::keypadDigit, 0, 0};
    case SDLK_KP_PERIOD: return {Name::keypadPoint};
    case SDLK_RETURN: case SDLK_RETURN2: return {Name::enter};
    case SDLK_KP_ENTER: return {Name::keypadEnter};
    case SDLK_ESCAPE: return {Name::escape};
    case SDLK_BACKSPACE: return {Name::backspace};
    case SDLK_TAB: return {Name::tab};
    case SDLK_HOME: return {Name::home};
    case SDLK_UP: return {Name::up};
    case SDLK_PAGEUP: return {Name::pageUp};
    case SDLK_LEFT: return {Name::left};
    case SDLK_RIGHT: return {Name::right};
    case SDLK_END: return {Name::end};
    case SDLK_DOWN: return {Name::down};
    case SDLK_PAGEDOWN: return {Name::pageDown};
    case SDLK_INSERT: return {Name::insert};
    case SDLK_DELETE: return {Name::deleteKey};
    case SDLK_PAUSE: return {Name::pause};
    case SDLK_SCROLLLOCK: return {Name::scrollLock};
    default: return {};
  }
}

}  // namespace

KeyAction TranslateKeyDown(SDL_Keycode keycode, std::uint16_t modifiers) {
  // The shift and control masks match the key on either side, but only the left Alt counts: the
  // right one is AltGr on many layouts and helps type characters.
  const Modifiers held{(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0, (modifiers & KMOD_LALT) != 0,
                       (modifiers & KMOD_NUM) != 0};
  return host::TranslateKeyDown(PressOf(keycode), held);
}

}  // namespace host::window
