// Numbered run-time errors and the ends of the program (normal, error, break, a quit through
// the host), all of which travel to the program entry as a ProgramEnd and end there in one end
// sequence (services/program.h).
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace services {

// The call in the program's logic on whose behalf a service runs. Every service that can fail
// takes one, defaulted at the call site, and hands it on to the services it calls.
using Where = std::source_location;

// A call's place in the report: two 16-bit values, stable from run to run.
struct Location {
  std::uint16_t block = 0;
  std::uint16_t offset = 0;
};
Location LocationOf(const Where& where);

enum class EndReason { normal, runtimeError, breakKey, hostQuit };

// Thrown to the program entry, where the end sequence catches it. On the way, the typed-number
// reader turns errors into a refused answer, RunUntilRuntimeError ends one piece of work on an
// error, and the file service closes the file it was writing.
struct ProgramEnd {
  EndReason reason = EndReason::normal;
  int error = 0;        // the run-time error number
  Location location;    // of the failing call
  int exitStatus = 0;   // for hostQuit and a normal end
};

// The message of an error number ("Unprintable error" for a number the table lacks).
const char* ErrorMessage(int error);

// The report line: message, " in module DIDEZ2   at address BBBB:OOOO".
std::string ReportLine(int error, Location location);

// Stops the program with a numbered run-time error. Does not return.
[[noreturn]] void RaiseRuntimeError(int error, const Where& where = Where::current());

// The normal end of the program, with this exit status (a batch ends with the error of its
// first failed file). Does not return.
[[noreturn]] void EndProgram(int exitStatus = 0);

// The break keys' end: the end sequence empties the keyboard buffer and writes "*Break*" at
// the cursor.
[[noreturn]] void BreakProgram();

// The user or the system ended the program through the host (window closed, a signal).
[[noreturn]] void QuitProgram(int exitStatus);

}  // namespace services
