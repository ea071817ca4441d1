// The page's keyboard: a browser keydown event (its key and code names and the modifiers held)
// turned into the keys of the keyboard buffer through the hosts' one key table (host/keys.h).
// Kept apart from the browser for tests.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/keys.h"

namespace host::web {

// The modifiers of a keydown event, as the page reads them.
struct DomModifiers {
  bool shift = false;
  bool ctrl = false;
  bool leftAlt = false;   // the left Alt key is held (the right one may be AltGr)
  bool altGraph = false;  // the event's AltGraph state: the key types a character
  bool meta = false;      // the system's own shortcuts; left to the browser
  bool repeat = false;    // the key is held: a repeat of the keydown before
};

struct WebKey {
  KeyAction action;      // a key of the table, Ctrl+Break or Alt+Enter
  std::vector<Key> text;  // or the characters the key types in the user's layout
  // True when the program takes the key, so the browser must not act on it.
  bool used() const { return action.kind != KeyAction::Kind::none || !text.empty(); }
};

// What a keydown event means: `key` and `code` are the event's KeyboardEvent.key and .code.
// A held Ctrl+Break is one break, a held Alt+Enter one change of full screen.
WebKey TranslateKeyDown(std::string_view key, std::string_view code, DomModifiers held);

}  // namespace host::web
