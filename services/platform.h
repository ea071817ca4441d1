// The host the services run on, attached once by the program entry (or by a test).
#pragma once

#include "host/host.h"

namespace services {

// Attaching a host starts a new run: every service is in its start-up state again.
void AttachPlatform(host::Host& platform);
host::Host& Platform();

// Shows the screen if the host's frame rate allows (after printing).
void RefreshDisplay();

// Shows the screen now (the program is waiting).
void PresentNow();

// The program begins to wait: the screen is shown now, and a snapshot taken when wanted.
void BeginWait();

}  // namespace services
