// Numbered run-time errors and the three ends of the program (normal, error, break), all of
// which travel to the program entry as a ProgramEnd and end there in one end sequence.
#pragma once

#include <cstdint>
#include <functional>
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

// Thrown to the program entry; nothing but the entry (and the typed-number reader, which turns
// errors into a refused answer, and RunUntilRuntimeError) catches it.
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

// What starts the line that tells on standard error how the program ended (Host::writeError).
inline constexpr std::string_view kErrorLinePrefix = "zovavere-coder: ";

// Stops the program with a numbered run-time error. Does not return.
[[noreturn]] void RaiseRuntimeError(int error, const Where& where = Where::current());

// The normal end of the program, with this exit status (a batch ends with the error of its
// first failed file). Does not return.
[[noreturn]] void EndProgram(int exitStatus = 0);

// The break keys' end: the keyboard buffer is emptied and "*Break*" written at the cursor.
[[noreturn]] void BreakProgram();

// The user or the system ended the program through the host (window closed, a signal).
[[noreturn]] void QuitProgram(int exitStatus);

// Runs the program's body and then the end sequence, exactly once; returns the exit status:
// the status given to EndProgram (0 unless a batch failed), 0 for a break, the error number
// after a run-time error, the host's status after a quit through the host.
int RunProgram(const std::function<void()>& body);

// Runs a piece of work that a run-time error ends without ending the program (one file of a
// batch): the files left open are closed as the end sequence closes them, and the error number
// is returned (0 when there was none). Every other end (a quit, a signal) goes on to the entry.
int RunUntilRuntimeError(const std::function<void()>& work);

}  // namespace services
