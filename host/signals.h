// SIGTERM, SIGHUP and SIGINT end the program through its end sequence: the handler only
// records the signal, and the host reports it as a quit at its next event pump. SIGXFSZ is
// ignored, so that a write past the file size limit fails as on a full disk.
#pragma once

#include <string_view>

namespace host {

void CatchEndSignals();
// The signal that arrived (0 when none).
int PendingEndSignal();
// Writes all of the bytes to the descriptor; stops at a failure, or when a write is cut short
// by a signal that ends the program (a reader that does not read must not hold the end).
void WriteAll(int descriptor, std::string_view bytes);

}  // namespace host
