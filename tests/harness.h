// Runs the program's logic in-process on the test host, and reads back what it showed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/test/test_host.h"

namespace testing_support {

// Attaches the host (a fresh start of every service), runs the body through the end sequence
// and returns the exit status.
int RunOnTestHost(host::TestHost& host, const std::function<void()>& body);

// The body on a fresh graphics screen (mode 12 switched on first), then the normal end.
int RunOnScreen(host::TestHost& host, const std::function<void()>& body);

// The whole program, from the opening show on.
int RunWholeProgram(host::TestHost& host);

// Row 1-30 of the cell view as UTF-8, trailing blanks cut.
std::string ScreenRow(int row);
// The colour digit of a cell of the cell view.
int CellColour(int row, int column);

// The number of the run-time error the call raises, 0 when it raises none.
int ErrorOf(const std::function<void()>& call);

// A title bar as the cell view shows it: `before` double lines, the title, `after` double lines.
std::string TitleBarText(int before, const std::string& title, int after);

// The transcript's lines (split at LF).
std::vector<std::string> Lines(const std::string& transcript);

}  // namespace testing_support
