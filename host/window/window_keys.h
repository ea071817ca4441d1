// The window's keyboard: SDL key and text events turned into the keys of the keyboard buffer
// through the hosts' one key table (host/keys.h), kept apart from SDL's event loop for tests.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

#include "host/keys.h"

namespace host::window {

// What a key going down means, from its SDL keycode and the modifiers held (SDL_Keymod).
// Plain printable keys give none: their characters arrive as text in the user's layout.
KeyAction TranslateKeyDown(SDL_Keycode keycode, std::uint16_t modifiers);

}  // namespace host::window
