// The stream host: keys from the bytes of standard input, a transcript of what is printed on
// standard output, virtual time. Chosen for pipes and files.
#pragma once

#include <memory>

#include "base/host.h"

namespace host {

std::unique_ptr<Host> MakeStreamHost();

}  // namespace host
