// The attached host, and the two moments the screen is handed to it.
#include "services/platform.h"

#include <cassert>

#include "services/display.h"
#include "services/snapshots.h"

namespace services {
namespace {
host::Host* attached = nullptr;
bool picturesShown = true;  // the attached host's showsPictures, false when it keeps no screen
bool screenKept = true;     // the attached host's keepsScreen
}  // namespace

void AttachHost(host::Host& platform) {
  attached = &platform;
  screenKept = platform.keepsScreen();
  picturesShown = platform.showsPictures() && screenKept;
}

host::Host& Platform() {
  assert(attached != nullptr && "no host attached");
  return *attached;
}

bool ScreenKept() { return screenKept; }

void RefreshDisplay() {
  if (picturesShown) Platform().present(display::CurrentPicture(), false);
}

// A host that keeps no screen (the batch) is handed none: the framebuffer is never made for it.
void PresentNow() {
  if (screenKept) Platform().present(display::CurrentPicture(), true);
}

void BeginWait() {
  PresentNow();
  TakeSnapshot();
}

}  // namespace services
