// The terminal host: the 80 x 30 grid in a text terminal through ncursesw, keys from the
// terminal's keyboard, the terminal bell. Chosen where no window system is reachable.
#pragma once

#include <memory>

#include "host/host.h"

namespace host {

std::unique_ptr<Host> MakeTerminalHost();

}  // namespace host
