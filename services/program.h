// A run of the program on a host: its start, with every service in its start-up state, and the
// one end sequence that every end of the program (normal, error, break, quit) goes through.
// The top of the services: it calls the services below it, and nothing below calls it.
#pragma once

#include <functional>

#include "base/host.h"
#include "base/run_options.h"

namespace services {

// Attaching a host starts a new run with these options: every service is in its start-up state
// again.
void AttachPlatform(host::Host& platform, const base::RunOptions& options = {});

// Runs the program's body and then the end sequence, exactly once; returns the exit status:
// the status given to EndProgram (0 unless a batch failed), 0 for a break, the error number
// after a run-time error, the host's status after a quit through the host.
int RunProgram(const std::function<void()>& body);

// The same for a body that returns the status it would give EndProgram: a normal end that
// throws nothing reads no unwind tables, which keeps a batch's resident memory small.
int RunProgramToStatus(const std::function<int()>& body);

// Runs a piece of work that a run-time error ends without ending the program (one file of a
// batch): the files left open are closed as the end sequence closes them, and the error number
// is returned (0 when there was none). Every other end (a quit, a signal) goes on to the entry.
int RunUntilRuntimeError(const std::function<void()>& work);

}  // namespace services
