// The web host: the program in a browser page, with the page's keyboard, the browser's clock,
// a WebAudio beep and the current directory kept in the browser's storage.
#pragma once

#include <memory>

#include "base/host.h"

namespace host {

std::unique_ptr<Host> MakeWebHost();

// Tells the page that the program has ended and how (the end's report: the report line,
// "*Break*", or nothing for the normal end); the page saves the files and offers to start again.
void ShowProgramEnd();

}  // namespace host
