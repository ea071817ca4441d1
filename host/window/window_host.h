// The window host: the program in an SDL2 window, with the window's keyboard, the real clock
// and a beep through SDL audio.
#pragma once

#include <memory>

#include "host/host.h"

namespace host {

// Always a host; its openDisplay() is false when no window can be opened.
std::unique_ptr<Host> MakeWindowHost();

// A window host when the window system answers (its display server can be reached), else
// nothing: no window could be opened.
std::unique_ptr<Host> MakeWindowHostIfReachable();

}  // namespace host
