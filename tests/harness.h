// Runs the program's logic in-process on the test host, and reads back what it showed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_options.h"
#include "host/test/test_host.h"
#include "services/runtime_error.h"

namespace testing_support {

// Attaches the host (a fresh start of every service) with the run's options, runs the body
// through the end sequence and returns the exit status.
int RunOnTestHost(host::TestHost& host, const std::function<void()>& body, const base::RunOptions& options = {});

// The body on a fresh graphics screen (mode 12 switched on first), then the normal end.
int RunOnScreen(host::TestHost& host, const std::function<void()>& body);

// The whole program, from the opening show on.
int RunWholeProgram(host::TestHost& host);

// One coding operation on a fresh graphics screen, the generator set first when a state is
// given, then `after` (still in the run); the exit status.
int RunOperationOnTestHost(host::TestHost& host, void (*operation)(), std::optional<std::uint32_t> state = {},
                           const std::function<void()>& after = {});

// Row 1-30 of the cell view as UTF-8, trailing blanks cut.
std::string ScreenRow(int row);
// Every row of it, rows[1] to rows[30] (rows[0] is empty).
std::vector<std::string> ScreenRows();
// The colour digit of a cell of the cell view.
int CellColour(int row, int column);

// How the call ends the program, if it does: a run-time error, a break, a quit or the normal end.
std::optional<services::ProgramEnd> EndOf(const std::function<void()>& call);

// The number of the run-time error the call raises, 0 when it returns; kOtherEnd when it ends
// the program another way (a break, a quit, the normal end), which no error number matches.
inline constexpr int kOtherEnd = -1;
int ErrorOf(const std::function<void()>& call);

// A title bar as the cell view shows it: `before` double lines, the title, `after` double lines.
std::string TitleBarText(int before, const std::string& title, int after);

// The transcript's lines (split at LF).
std::vector<std::string> Lines(const std::string& transcript);

// A file's bytes put in place (whether they were) and read back.
bool WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);

}  // namespace testing_support
