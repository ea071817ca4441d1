// The batch host: the null host the command line's batch operations run on. No display, no
// keys, no terminal; virtual time; the screen's transcript dropped.
#pragma once

#include <functional>
#include <memory>

#include "base/host.h"

namespace host {

// `atEveryPump` is called each time the services hand over the host's events, which the file
// services do once for every buffer they read or write: the batch's progress display hangs there.
std::unique_ptr<Host> MakeBatchHost(std::function<void()> atEveryPump = {});

}  // namespace host
