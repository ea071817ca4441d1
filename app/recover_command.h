// decode --recover, decode --offset and inspect: the recovery of damaged and foreign coded
// files, run on the files named on the command line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace app {

// The body of such a run, for RunProgram. Ends the program with the first non-zero status of
// the files: 3 for a file with lines not certain or bytes unreadable, 4 for one that is not a
// coded file, the run-time error's number for one that cannot be read or written, 1 for one
// refused. `output` gets the outputs' names (or the reports of inspect), `errors` one summary
// line a file.
[[noreturn]] void RunRecovery(Command command, const RecoveryOptions& options, const BatchOptions& batch,
                              const std::vector<std::string>& files, std::FILE* output, std::FILE* errors);

// The page's "Recover text": the same recovery of a file in the page's folder, its outputs
// written beside it; answers {"status", "summary", "outputs", "report"} as JSON.
std::string RecoverForPage(const std::string& name);

}  // namespace app
