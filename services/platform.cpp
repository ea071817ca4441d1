// The attached host, and the two moments the screen is handed to it.
#include "services/platform.h"

#include <cassert>

#include "services/display.h"
#include "services/snapshots.h"

namespace services {
namespace {
host::Host* attached = nullptr;
}  // namespace

void AttachHost(host::Host& platform) { attached = &platform; }

host::Host& Platform() {
  assert(attached != nullptr && "no host attached");
  return *attached;
}

void RefreshDisplay() { Platform().present(display::CurrentPicture(), false); }

void PresentNow() { Platform().present(display::CurrentPicture(), true); }

void BeginWait() {
  PresentNow();
  TakeSnapshot();
}

}  // namespace services
