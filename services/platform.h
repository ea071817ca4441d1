// The host the services run on, and the two moments the screen is handed to it.
#pragma once

#include "base/host.h"

namespace services {

// The host the services talk to from now on (AttachPlatform in services/program.h attaches
// it and resets every service).
void AttachHost(host::Host& platform);
host::Host& Platform();

// The attached host's keepsScreen, asked once when it was attached.
bool ScreenKept();

// Shows the screen if the host's frame rate allows (after printing).
void RefreshDisplay();

// Shows the screen now (the program is waiting), to a host that keeps one.
void PresentNow();

// The program begins to wait: the screen is shown now, and a snapshot taken when wanted.
void BeginWait();

}  // namespace services
