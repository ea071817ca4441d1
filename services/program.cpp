// The start of a run and the end sequence.
#include "services/program.h"

#include <string>
#include <string_view>

#include "base/limits.h"
#include "services/display.h"
#include "services/files.h"
#include "services/graphics.h"
#include "services/keyboard.h"
#include "services/numbers.h"
#include "services/platform.h"
#include "services/runtime_error.h"
#include "services/screen.h"
#include "services/snapshots.h"

namespace services {
namespace {

// Also the whole report handed to the host after a break, where a run-time error gives its report
// line instead.
constexpr std::string_view kBreakText = "*Break*";
constexpr std::string_view kEndPrompt = "Hit any key to return to system";

// Writes on the screen when the display is on, else on the host's console.
void WriteOutput(std::string_view text) {
  if (graphics::ModeOn()) {
    screen::WriteChars(text);
  } else {
    Platform().writeConsole(text);
  }
}

// On the screen a line end puts the cursor in column 1 and scrolls once the last text row is
// reached; the console just gets a newline.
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
  // Keys struck before or during the pause are discarded after it, so only a later key can answer
  // the prompt.
  BusyPause(limits::kEndPromptPause);
  keyboard::DiscardWaitingKeys();
  keyboard::WaitForKeyAtEnd();
  WriteLineEnd();
}

// What the end says where the program was: "*Break*" at the cursor, or the error's report on
// a line of its own.
void TellTheEnd(const ProgramEnd& end) {
  // Writing can itself raise a ProgramEnd. It is dropped here so that the files are still closed
  // and the first end keeps its reason and status.
  try {
    if (end.reason == EndReason::breakKey) {
      keyboard::DiscardWaitingKeys();
      WriteOutput(kBreakText);
    } else if (end.reason == EndReason::runtimeError) {
      WriteLineEnd();
      WriteOutput(ReportLine(end.error, end.location));
      WriteLineEnd();
    }
  } catch (const ProgramEnd&) {
  }
}

// A closing error counts only when the end has no status of its own: with closeError 61, a normal
// end with status 0 returns 61 and one with status 5 returns 5. A quit returns its status even
// when that is 0.
int ExitStatusOf(const ProgramEnd& end, int closeError) {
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

host::EndReport::Kind KindOf(EndReason reason) {
  switch (reason) {
    case EndReason::runtimeError: return host::EndReport::Kind::runtimeError;
    case EndReason::breakKey: return host::EndReport::Kind::breakKey;
    case EndReason::hostQuit: return host::EndReport::Kind::quit;
    case EndReason::normal: break;
  }
  return host::EndReport::Kind::normal;
}

int FinishProgram(const ProgramEnd& end) {
  TellTheEnd(end);
  // The files are closed before the prompt waits for a key, so their closing does not hang on an
  // answer.
  const int closeError = CloseAllFiles();
  const bool failed = end.reason == EndReason::runtimeError || end.reason == EndReason::breakKey;
  if (failed && graphics::ModeOn() && !Platform().consoleRedirected()) {
    try {
      ShowEndPrompt();
    } catch (const ProgramEnd&) {
    }
  }
  // The last picture is shown and the snapshot taken before the start-up mode is restored.
  RefreshDisplay();
  TakeSnapshot();
  graphics::RestoreStartupMode();
  std::string report;
  if (end.reason == EndReason::breakKey) report = kBreakText;
  if (end.reason == EndReason::runtimeError) report = ReportLine(end.error, end.location);
  const int exitStatus = ExitStatusOf(end, closeError);
  Platform().programEnded({KindOf(end.reason), report, exitStatus});
  return exitStatus;
}

}  // namespace

void AttachPlatform(host::Host& platform, const base::RunOptions& options) {
  // Comes first because Platform() asserts an attached host and must give the new one to the
  // resets below.
  AttachHost(platform);
  CloseAllFiles();
  graphics::Reset();
  display::Clear();
  screen::ResetForNewMode();
  keyboard::Reset();
  // SeedRandom keeps the low 8 bits of the state, so without this reset the same seed could give a
  // second run another sequence.
  numbers::SetGeneratorState(numbers::kInitialGeneratorState);
  ResetSnapshots(options.snapshotDirectory);
}

int RunProgramToStatus(const std::function<int()>& body) {
  int exitStatus = 0;
  try {
    exitStatus = body();
  } catch (const ProgramEnd& end) {
    return FinishProgram(end);
  }
  // Called outside the try, so a ProgramEnd leaving the end sequence cannot start that sequence
  // again.
  return FinishProgram(ProgramEnd{EndReason::normal, 0, {}, exitStatus});
}

int RunProgram(const std::function<void()>& body) {
  return RunProgramToStatus([&] {
    body();
    return 0;
  });
}

int RunUntilRuntimeError(const std::function<void()>& work) {
  try {
    work();
  } catch (const ProgramEnd& end) {
    // A bare throw passes the same ProgramEnd on, its status intact, with the files left to the
    // end sequence.
    if (end.reason != EndReason::runtimeError) throw;
    CloseAllFiles();
    return end.error;
  }
  return 0;
}

}  // namespace services
