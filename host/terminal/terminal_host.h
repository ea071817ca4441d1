// The terminal host: the 80 x 30 grid in a text terminal through ncursesw, keys from the
// terminal's keyboard, the terminal bell. Chosen where no window system is reachable.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/host.h"

namespace host {

std::unique_ptr<Host> MakeTerminalHost();

// Why the terminal on standard output cannot show the screen (TERM unset, no terminfo entry,
// or a terminal that cannot place the cursor); nothing when it can.
std::optional<std::string> WhyTerminalCannotShowTheScreen();

}  // namespace host
