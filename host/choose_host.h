// The choice of the host a full-screen run gets.
#pragma once

#include <memory>

#include "base/host.h"

namespace host {

// The host for this run: ZOVAVERE_HOST, else by what standard input and the desktop offer.
std::unique_ptr<Host> ChooseHost();

}  // namespace host
