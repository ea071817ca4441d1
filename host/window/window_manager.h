// Whether a window manager looks after the program's window. On X11 there may be none (a bare
// X server, a kiosk): then no one answers a request for full screen, and the window host makes
// the window cover the display itself.
#pragma once

struct SDL_Window;

namespace host::window {

// False only where the window system is known to run without a window manager.
bool WindowManagerRunning(SDL_Window* window);

// Where the window is on the screen, asked of the window system itself (without a window
// manager a move by another program may not reach SDL): x, y, width, height. False when it
// cannot be told.
bool PlaceOnScreen(SDL_Window* window, int (&place)[4]);

}  // namespace host::window
