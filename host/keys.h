// The PC keyboard's codes for the keys of a host's keyboard, shared by the hosts that get key
// events (the window and the web page): a key going down, named by what it is on the user's
// layout, with the modifiers held, becomes a character code, a scan code, or a host action.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/host.h"

namespace host {

// A key as a host's key event names it. Character keys are named by the character they type
// alone on the user's layout (a-z, 0-9, the signs - = [ ] \ ; ' ` , . / and the space bar).
struct KeyPress {
  enum class Name : std::uint8_t {
    other,  // a key of no meaning here: modifiers alone, Caps Lock, media keys ...
    character,
    enter, keypadEnter, escape, backspace, tab,
    home, up, pageUp, left, right, end, down, pageDown, insert, deleteKey,
    keypadDigit, keypadPoint,  // the keypad's keys, which move while Num Lock is off
    function,                  // F1-F12
    pause, scrollLock,
  };
  Name name = Name::other;
  char character = 0;  // for Name::character
  int number = 0;      // 0-9 for Name::keypadDigit, 1-12 for Name::function
};

// The modifiers held. Alt means the left Alt key: the right one is AltGr on many layouts and
// types characters.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool numLock = false;
};

struct KeyAction {
  enum class Kind : std::uint8_t {
    none,              // no key of ours, or one whose character comes as typed text
    typed,             // `key` goes to the keyboard buffer
    breakKey,          // Ctrl+Break (Ctrl+Pause, Ctrl+Scroll Lock)
    toggleFullScreen,  // Alt+Enter
  };
  Kind kind = Kind::none;
  Key key;
  friend bool operator==(const KeyAction&, const KeyAction&) = default;
};

// What a key going down means. Plain printable keys give none: their characters arrive as
// text in the user's layout (KeysOfText).
KeyAction TranslateKeyDown(KeyPress key, Modifiers held);

// The character codes of typed text (UTF-8): every character code page 437 holds at 32-255;
// others are dropped.
std::vector<Key> KeysOfText(std::string_view utf8);

}  // namespace host
