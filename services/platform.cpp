// The attached host, and the two moments the screen is handed to it.
#include "services/platform.h"

#include <cassert>

#include "services/display.h"
#include "services/files.h"
#include "services/graphics.h"
#include "services/keyboard.h"
#include "services/numbers.h"
#include "services/screen.h"
#include "services/snapshots.h"

namespace services {
namespace {
host::Host* attached = nullptr;
}  // namespace

void AttachPlatform(host::Host& platform) {
  attached = &platform;
  CloseAllFiles();
  graphics::Reset();
  display::Clear();
  screen::ResetForNewMode();
  keyboard::Reset();
  numbers::SetGeneratorState(numbers::kInitialGeneratorState);
  ResetSnapshots();
}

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
