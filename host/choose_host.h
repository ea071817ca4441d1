// The choice of the host a full-screen run gets.
#pragma once

#include <memory>

#include "base/host.h"
#include "base/run_options.h"

namespace host {

// The host for this run: the one the options name, else by what standard input and the desktop
// offer.
std::unique_ptr<Host> ChooseHost(const base::RunOptions& options);

}  // namespace host
