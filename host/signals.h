// SIGTERM, SIGHUP and SIGINT end the program through its end sequence: the handler only
// records the signal, and the host reports it as a quit at its next event pump. SIGXFSZ is
// ignored, so that a write past the file size limit fails as on a full disk.
#pragma once

namespace host {

void CatchEndSignals();
// The signal that arrived (0 when none).
int PendingEndSignal();

}  // namespace host
