// The hosts kept in modules of their own, the window and the terminal: loaded by the run that
// chooses one, never by the batch, the answers or the stream host.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/host_module.h"

namespace host {

enum class HostModule { window, terminal };

// The module's name in messages: "window", "terminal".
const char* NameOf(HostModule module);

// The module's table, loaded on the first call and kept to the end of the run (a module is
// never unloaded: its libraries may have left handlers behind). Nothing when it cannot be
// loaded, and why in `error`: "FILE: REASON".
const ModuleTable* LoadHostModule(HostModule module, std::string& error);

// Why the module's host cannot run here; nothing when it can.
std::optional<std::string> WhyCannotRun(const ModuleTable& module);

// A new host of the module; nothing when it cannot be made.
std::unique_ptr<Host> MakeHost(const ModuleTable& module);

}  // namespace host
