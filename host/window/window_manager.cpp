// An X11 window manager owns the selection WM_S<screen> while it runs (ICCCM); other window
// systems always have one.
#include "host/window/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

#if defined(ZOVAVERE_WITH_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace host::window {

bool WindowManagerRunning(SDL_Window* window) {
#if defined(ZOVAVERE_WITH_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL reads this version to know the layout of info, so it must be set before the call.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    Display* display = info.info.x11.display;
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
    // With False the atom is created if no client has named it yet, so the owner query gets a
    // valid atom and answers None.
    return XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None;
  }
#else
  (void)window;
#endif
  return true;
}

bool PlaceOnScreen(SDL_Window* window, int (&place)[4]) {
#if defined(ZOVAVERE_WITH_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return false;
  Window child = 0;
  int x = 0;
  int y = 0;
  // The attributes' x and y are relative to the parent, which may be a window manager's frame, so
  // the window's own corner is translated to root coordinates.
  if (XTranslateCoordinates(display, info.info.x11.window, attributes.root, 0, 0, &x, &y, &child) == 0) return false;
  // Filled only after both queries succeed, so a false return leaves place untouched.
  place[0] = x;
  place[1] = y;
  place[2] = attributes.width;
  place[3] = attributes.height;
  return true;
#else
  (void)window;
  (void)place;
  return false;
#endif
}

}  // namespace host::window
