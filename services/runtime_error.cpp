// The error table, the report line and the end sequence that every end of the program runs.
#include "services/runtime_error.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "services/files.h"
#include "services/graphics.h"
#include "services/keyboard.h"
#include "services/platform.h"
#include "services/screen.h"
#include "services/snapshots.h"

namespace services {
namespace {

// One row of the message table, which ErrorMessage searches by number.
struct ErrorText {
  int error;
  const char* message;
};

// The numbers have gaps, so a row is found by comparing its number and not by indexing; the order
// of the rows does not matter.
constexpr ErrorText kErrors[] = {
    {5, "Illegal function call"},  {6, "Overflow"},
    {7, "Out of memory"},          {11, "Division by zero"},
    {13, "Type mismatch"},         {14, "Out of string space"},
    {24, "Device timeout"},        {25, "Device fault"},
    {27, "Out of paper"},          {52, "Bad file name or number"},
    {53, "File not found"},        {54, "Bad file mode"},
    {55, "File already open"},     {57, "Device I/O error"},
    {58, "File already exists"},
    {61, "Disk full"},             {62, "Input past end of file"},
    {64, "Bad file name"},         {67, "Too many files"},
    {68, "Device unavailable"},    {70, "Permission denied"},
    {71, "Disk not ready"},        {72, "Disk-media error"},
    {75, "Path/File access error"}, {76, "Path not found"},
};

// The two padding blanks are printed too, so with the blank that opens " at address " three blanks
// follow the name in the report.
constexpr std::string_view kModuleName = "DIDEZ2  ";  // always 8 characters
constexpr std::string_view kBreakText = "*Break*";
constexpr std::string_view kEndPrompt = "Hit any key to return to system";
constexpr std::int64_t kEndPromptPause = 200 * 1000;

// Writes on the screen when the display is on, else on the host's console.
void WriteOutput(std::string_view text) {
  if (graphics::ModeOn()) {
    screen::WriteChars(text);
  } else {
    Platform().writeConsole(text);
  }
}

void WriteLineEnd() {
  if (graphics::ModeOn()) {
    screen::LineEnd();
  } else {
    Platform().writeConsole("\n");
  }
}

void ShowEndPrompt() {
  WriteLineEnd();
  WriteOutput(kEndPrompt);
  BusyPause(kEndPromptPause);
  // Empties what was typed up to the end of the pause; otherwise an old key would dismiss the
  // prompt before it could be read.
  keyboard::DiscardWaitingKeys();
  keyboard::WaitForKeyAtEnd();
  WriteLineEnd();
}

int FinishProgram(const ProgramEnd& end) {
  // A ProgramEnd raised while the report is written is swallowed, since leaving here would skip
  // closing the files and restoring the mode.
  try {
    if (end.reason == EndReason::runtimeError) {
      WriteLineEnd();
      WriteOutput(ReportLine(end.error, end.location));
      WriteLineEnd();
    }
  } catch (const ProgramEnd&) {
  }
  const int closeError = CloseAllFiles();
  const bool failed = end.reason == EndReason::runtimeError || end.reason == EndReason::breakKey;
  // The prompt needs a failed end, a display that is on and a console that is not redirected; any
  // other end goes straight on without waiting for a key.
  if (failed && graphics::ModeOn() && !Platform().consoleRedirected()) {
    try {
      ShowEndPrompt();
    } catch (const ProgramEnd&) {
    }
  }
  RefreshDisplay();
  TakeSnapshot();
  graphics::RestoreStartupMode();
  // Written after the start-up mode is back; normal ends and quits write no error line.
  if (failed) {
    std::string line(kErrorLinePrefix);
    line += end.reason == EndReason::breakKey ? std::string(kBreakText) : ReportLine(end.error, end.location);
    line += '\n';
    Platform().writeError(line);
  }
  // The error number or a quit's status wins over closeError, which is returned only for a break
  // or for a normal end with status 0.
  switch (end.reason) {
    case EndReason::runtimeError:
      return end.error;
    case EndReason::hostQuit:
      return end.exitStatus;
    case EndReason::normal:
      if (end.exitStatus != 0) return end.exitStatus;
      break;
    case EndReason::breakKey:
      break;
  }
  return closeError;
}

}  // namespace

// Hashes the file name, line and column with 32-bit FNV-1a and splits the result in two. The same
// call gives the same address in each run, but moving it to another line or column, or renaming
// its file, changes the address.
Location LocationOf(const Where& where) {
  std::string_view file = where.file_name();
  // Only the last path component counts, so "src/services/files.cpp" and "files.cpp" hash alike
  // and the build directory has no influence.
  if (const auto slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  // The product wraps modulo 2^32, which unsigned arithmetic defines and the hash relies on.
  auto mix = [&hash](unsigned char c) { hash = (hash ^ c) * 16777619u; };
  for (const char c : file) mix(static_cast<unsigned char>(c));
  for (std::uint32_t value : {where.line(), where.column()}) {
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(value >> (8 * i)));
  }
  // A hash of 0x1234ABCD becomes block 0x1234 and offset 0xABCD, reported as 1234:ABCD.
  return {static_cast<std::uint16_t>(hash >> 16), static_cast<std::uint16_t>(hash & 0xFFFF)};
}

const char* ErrorMessage(int error) {
  for (const ErrorText& entry : kErrors) {
    if (entry.error == error) return entry.message;
  }
  return "Unprintable error";
}

// Error 11 at that place reads "Division by zero in module DIDEZ2   at address 1234:ABCD".
std::string ReportLine(int error, Location location) {
  char address[16];
  // Two 16-bit values take at most four hex digits each, so the text is nine characters and a
  // terminator, within the 16 of the buffer.
  std::snprintf(address, sizeof address, "%04X:%04X", location.block, location.offset);
  std::string line = ErrorMessage(error);
  line += " in ";
  line += "module ";
  line += kModuleName;
  line += " at address ";
  line += address;
  return line;
}

// The place is reduced to its two numbers here, before the stack unwinds, so the thrown object
// holds no reference to the caller's Where.
void RaiseRuntimeError(int error, const Where& where) {
  throw ProgramEnd{EndReason::runtimeError, error, LocationOf(where), 0};
}

void EndProgram(int exitStatus) { throw ProgramEnd{EndReason::normal, 0, {}, exitStatus}; }

void BreakProgram() {
  keyboard::DiscardWaitingKeys();
  WriteOutput(kBreakText);
  throw ProgramEnd{EndReason::breakKey, 0, {}, 0};
}

// Its reason is not runtimeError, so RunUntilRuntimeError rethrows it and a quit ends the whole
// run, not just one piece of work.
void QuitProgram(int exitStatus) { throw ProgramEnd{EndReason::hostQuit, 0, {}, exitStatus}; }

int RunProgram(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    return FinishProgram(end);
  }
  // A default ProgramEnd is a normal end with status 0, so the result is 0 unless closing the
  // files reports an error.
  return FinishProgram(ProgramEnd{});
}

int RunUntilRuntimeError(const std::function<void()>& work) {
  try {
    work();
  } catch (const ProgramEnd& end) {
    if (end.reason != EndReason::runtimeError) throw;
    // Closes what the failed work left open before the caller goes on; the closing result is
    // ignored in favour of the error that ended the work.
    CloseAllFiles();
    return end.error;
  }
  return 0;
}

}  // namespace services
