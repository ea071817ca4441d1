// The attached host, and the two moments the screen is handed to it.
#include "services/platform.h"

#include <cassert>

#include "services/display.h"
#include "services/snapshots.h"

namespace services {
namespace {
host::Host* attached = nullptr;
bool picturesShown = true;  // the attached host's showsPictures
bool screenKept = true;     // the attached host's keepsScreen
}  // namespace

void AttachHost(host::Host& platform) {
  attached = &platform;
  picturesShown = platform.showsPictures();
  screenKept = platform.keepsScreen();
}

host::Host& Platform() {
  assert(attached != nullptr && "no host attached");
  return *attached;
}

bool ScreenKept() { return screenKept; }

void RefreshDisplay() {
  if (picturesShown) Platform().present(display::CurrentPicture(), false);
}

void PresentNow() { Platform().present(display::CurrentPicture(), true); }

void BeginWait() {
  PresentNow();
  TakeSnapshot();
}

}  // namespace services
