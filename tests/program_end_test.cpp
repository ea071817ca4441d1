// The run-time error report, the end sequence with its prompt, the break, and the exit status.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "services/graphics.h"
#include "services/input.h"
#include "services/keyboard.h"
#include "services/program.h"
#include "services/screen.h"
#include "services/text.h"
#include "tests/harness.h"

namespace {

using namespace services;
using testing_support::RunOnTestHost;
using testing_support::ScreenRow;

TEST(ErrorReport, LineHasMessageModuleOfEightCharactersAndLocation) {
  const std::string line = ReportLine(5, Location{0x12AB, 0x00FF});
  EXPECT_EQ(line, "Illegal function call in module DIDEZ2   at address 12AB:00FF");
  EXPECT_EQ(ReportLine(200, Location{}), "Unprintable error in module DIDEZ2   at address 0000:0000");
}

TEST(ErrorReport, EveryNumberOfTheTableHasItsMessage) {
  const std::pair<int, const char*> table[] = {
      {5, "Illegal function call"}, {6, "Overflow"}, {7, "Out of memory"}, {11, "Division by zero"},
      {13, "Type mismatch"}, {14, "Out of string space"}, {24, "Device timeout"}, {25, "Device fault"},
      {27, "Out of paper"}, {52, "Bad file name or number"}, {53, "File not found"},
      {54, "Bad file mode"}, {55, "File already open"}, {57, "Device I/O error"}, {61, "Disk full"},
      {62, "Input past end of file"}, {64, "Bad file name"}, {67, "Too many files"},
      {68, "Device unavailable"}, {70, "Permission denied"}, {71, "Disk not ready"},
      {72, "Disk-media error"}, {75, "Path/File access error"}, {76, "Path not found"},
      {1, "Unprintable error"}, {255, "Unprintable error"},
  };
  for (const auto& [error, message] : table) EXPECT_STREQ(ErrorMessage(error), message) << error;
}

TEST(ErrorReport, LocationIsTheCallSiteStableAndDistinct) {
  auto locate = [](const Where& where = Where::current()) { return LocationOf(where); };
  const Location first = locate();
  const Location second = locate();
  EXPECT_FALSE(first.block == second.block && first.offset == second.offset);
  // The same call site gives the same location every time it fails.
  Location seen[2];
  for (Location& location : seen) location = locate();
  EXPECT_EQ(seen[0].block, seen[1].block);
  EXPECT_EQ(seen[0].offset, seen[1].offset);
}

TEST(EndSequence, ErrorAfterPrintLineLeavesAnEmptyRowThenReportThenPrompt) {
  host::TestHost host;
  host.typeAt(2'000'000, host::Key{'k', 0});
  const int status = RunOnTestHost(host, [] {
    SetGraphicsMode(12);
    PrintLine("before");
    keyboard::Type(host::Key{'x', 0});  // typed ahead: must not dismiss the prompt
    CharFromCode(256);
  });
  EXPECT_EQ(status, 5);
  EXPECT_EQ(ScreenRow(1), "before");
  EXPECT_EQ(ScreenRow(2), "");
  EXPECT_EQ(ScreenRow(3).substr(0, 47), "Illegal function call in module DIDEZ2   at add");
  EXPECT_EQ(ScreenRow(4), "");
  EXPECT_EQ(ScreenRow(5), "Hit any key to return to system");
  EXPECT_FALSE(host.displayOpen);
  // The prompt waited for the key typed after the pause of 200,000 counting steps.
  EXPECT_GE(host.now(), 2'000'000);
}

TEST(EndSequence, KeyDuringTheShortPauseDoesNotDismissThePrompt) {
  host::TestHost host;
  host.typeAt(500'000, host::Key{'a', 0});    // during the 1-second pause before the wait
  host.typeAt(3'000'000, host::Key{'b', 0});  // the key that ends it
  RunOnTestHost(host, [] {
    SetGraphicsMode(12);
    RaiseRuntimeError(53);
  });
  EXPECT_GE(host.now(), 3'000'000);
}

TEST(EndSequence, RedirectedConsoleEndsRightAfterTheReport) {
  host::TestHost host;
  host.redirected = true;
  const int status = RunOnTestHost(host, [] {
    SetGraphicsMode(12);
    RaiseRuntimeError(62);
  });
  EXPECT_EQ(status, 62);
  EXPECT_EQ(host.now(), 0);
  EXPECT_EQ(testing_support::Lines(host.transcript).back().substr(0, 22), "Input past end of file");
}

TEST(EndSequence, WithoutTheDisplayTheReportGoesToTheConsole) {
  host::TestHost host;
  host.cannotOpenDisplay = true;
  const int status = RunOnTestHost(host, [] { SetGraphicsMode(12); });
  EXPECT_EQ(status, 5);
  EXPECT_EQ(host.console.substr(0, 23), "\nIllegal function call ");
}

TEST(EndSequence, NormalEndAndBreakExitWithZero) {
  host::TestHost normal;
  EXPECT_EQ(RunOnTestHost(normal, [] {
              SetGraphicsMode(12);
              EndProgram();
            }),
            0);
  EXPECT_EQ(normal.transcript, "");

  host::TestHost broken;
  broken.redirected = true;
  EXPECT_EQ(RunOnTestHost(broken, [] {
              SetGraphicsMode(12);
              PrintText("typed");
              BreakProgram();
            }),
            0);
  EXPECT_EQ(ScreenRow(1), "typed*Break*");
}

// A body that returns its status ends as one that gives it to EndProgram; one that ends
// otherwise still ends as that end does.
TEST(EndSequence, AReturnedStatusEndsAsEndProgramWithIt) {
  struct StatusCase {
    const char* what;
    std::function<int()> body;
    int status;
    host::EndReport::Kind kind;
  };
  using Kind = host::EndReport::Kind;
  const StatusCase cases[] = {
      {"0 returned", [] { return 0; }, 0, Kind::normal},
      {"53 returned", [] { return 53; }, 53, Kind::normal},
      {"EndProgram(7)", []() -> int { EndProgram(7); }, 7, Kind::normal},
      {"run-time error", []() -> int { RaiseRuntimeError(61); }, 61, Kind::runtimeError},
  };
  for (const StatusCase& c : cases) {
    host::TestHost host;
    host.redirected = true;
    AttachPlatform(host);
    EXPECT_EQ(RunProgramToStatus(c.body), c.status) << c.what;
    ASSERT_EQ(host.ends.size(), 1u) << c.what;
    EXPECT_EQ(host.ends[0], c.kind) << c.what;
  }
}

TEST(EndSequence, QuitThroughTheHostSkipsThePromptAndGivesItsStatus) {
  host::TestHost host;
  host.quitAt(100, 128 + 15);
  const int status = RunOnTestHost(host, [] {
    SetGraphicsMode(12);
    for (;;) PollKey();
  });
  EXPECT_EQ(status, 143);
  EXPECT_EQ(ScreenRow(1), "");
}

// After an error or a break, once the display is given back, one line on standard error says
// how the program ended; the other ends say nothing there.
TEST(EndSequence, ErrorsAndBreaksLeaveTheirLineOnStandardError) {
  struct EndCase {
    const char* what;
    bool redirected;
    bool cannotOpenDisplay;
    std::function<void()> body;
    std::string line;  // after "zovavere-coder: "; empty for no line at all
    host::EndReport::Kind kind;
  };
  using Kind = host::EndReport::Kind;
  const EndCase cases[] = {
      {"error on the screen", false, false, [] { SetGraphicsMode(12); CharFromCode(256); }, "report", Kind::runtimeError},
      {"error, redirected", true, false, [] { SetGraphicsMode(12); RaiseRuntimeError(53); }, "report", Kind::runtimeError},
      {"no display", false, true, [] { SetGraphicsMode(12); }, "Illegal function call in module DIDEZ2", Kind::runtimeError},
      {"break", false, false, [] { SetGraphicsMode(12); PrintText("ab"); BreakProgram(); }, "*Break*", Kind::breakKey},
      {"normal end", false, false, [] { SetGraphicsMode(12); EndProgram(); }, "", Kind::normal},
      {"quit", false, false, [] { SetGraphicsMode(12); QuitProgram(143); }, "", Kind::quit},
  };
  for (const EndCase& test : cases) {
    host::TestHost host;
    host.redirected = test.redirected;
    host.cannotOpenDisplay = test.cannotOpenDisplay;
    host.typeAt(2'000'000, host::Key{'k', 0});
    RunOnTestHost(host, test.body);
    EXPECT_EQ(host.ends, std::vector<Kind>{test.kind}) << test.what << ": told once, after the end";
    if (test.line.empty()) {
      EXPECT_EQ(host.errors, "") << test.what;
      continue;
    }
    std::string expected = test.line;
    if (expected == "report") {  // the report line exactly as the screen showed it
      expected = test.redirected ? testing_support::Lines(host.transcript).at(1) : ScreenRow(2);
      ASSERT_EQ(expected.substr(0, 5), test.redirected ? "File " : "Illeg") << test.what;
    }
    EXPECT_EQ(host.errors.substr(0, 16 + expected.size()), "zovavere-coder: " + expected) << test.what;
    EXPECT_EQ(host.errors.back(), '\n') << test.what;
    EXPECT_EQ(host.errors.find('\n'), host.errors.size() - 1) << test.what << ": one line";
    EXPECT_FALSE(host.errorWhileDisplayOpen) << test.what;
  }
}

// The end prompt is a wait like every other: a snapshot when it begins to wait; a break that is
// still pending, or that comes during its pause, does not end it; a key after the pause does.
TEST(EndSequence, TheEndPromptWaitsForAKeyAfterAPendingBreak) {
  char pattern[] = "/tmp/zovavere-snapshots-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path directory = pattern;
  host::TestHost host;
  host.breakAt(1'000);                          // Ctrl+Break while the answer is typed
  host.breakAt(300'000);                        // ... still repeating during the pause
  host.typeAt(4'000'000, host::Key{'k', 0});   // the key that ends the prompt
  RunOnTestHost(
      host,
      [] {
        SetGraphicsMode(12);
        InputText("Name");
      },
      {.host = "", .snapshotDirectory = pattern});
  EXPECT_EQ(ScreenRow(1), "Name? *Break*");
  EXPECT_EQ(ScreenRow(2), "Hit any key to return to system");
  EXPECT_GE(host.now(), 4'000'000);
  // Snapshots: the answer's wait, the prompt's wait, the end.
  int taken = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++taken;
  EXPECT_EQ(taken, 6);
  const std::string text = testing_support::ReadBytes(directory / "0002.txt");
  EXPECT_NE(text.find("Hit any key to return to system"), std::string::npos) << text;
  std::filesystem::remove_all(directory);
}

TEST(Keyboard, BufferIsBoundedAndAFullBufferBeeps) {
  host::TestHost host;
  int taken = 0;
  RunOnTestHost(host, [&] {
    SetGraphicsMode(12);
    for (int i = 0; i < limits::kKeyBufferSize + 5; ++i) keyboard::Type(host::Key{'a', 0});
    keyboard::Type(host::Key{'z', 0});
    while (!PollKey().empty() && taken <= limits::kKeyBufferSize) ++taken;
    EndProgram();
  });
  EXPECT_EQ(taken, limits::kKeyBufferSize);
  EXPECT_EQ(host.beeps, 6);
}

TEST(Keyboard, PollKeyGivesTwoCharactersForAKeyWithoutCode) {
  host::TestHost host;
  Text arrow, letter, empty = "unset";
  host.redirected = true;
  RunOnTestHost(host, [&] {
    SetGraphicsMode(12);
    keyboard::Type(host::Key{0, 72});
    keyboard::Type(host::Key{'q', 0});
    arrow = PollKey();
    letter = PollKey();
    EndProgram();
  });
  EXPECT_EQ(arrow, std::string({'\0', 'H'}));
  EXPECT_EQ(letter, "q");
}

}  // namespace
