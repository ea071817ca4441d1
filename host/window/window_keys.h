// The window's keyboard: SDL key and text events turned into the keys of the keyboard buffer
// (character codes, or code 0 and a PC scan code), kept apart from SDL's event loop for tests.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace host::window {

struct KeyAction {
  enum class Kind : std::uint8_t {
    none,              // no key of ours, or one whose character comes as a text event
    typed,             // `key` goes to the keyboard buffer
    breakKey,          // Ctrl+Break
    toggleFullScreen,  // Alt+Enter
  };
  Kind kind = Kind::none;
  Key key;
  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// What a key going down means, from its SDL keycode and the modifiers held (SDL_Keymod).
// Plain printable keys give none: their characters arrive as text in the user's layout.
KeyAction TranslateKeyDown(SDL_Keycode keycode, std::uint16_t modifiers);

// The character codes of typed text (UTF-8): every character code page 437 holds at 32-255;
// others are dropped.
std::vector<Key> KeysOfText(std::string_view utf8);

}  // namespace host::window
