// The choice of the host a full-screen run gets.
#pragma once

#include <memory>

#include "base/host.h"
#include "base/run_options.h"

namespace host {

// The host for this run: the one the options name, else by what standard input and the desktop
// offer. Nothing, after a line on standard error, when the window is named and cannot be opened.
std::unique_ptr<Host> ChooseHost(const base::RunOptions& options);

}  // namespace host
