// The operations' runner for the tests.
#include "tests/operation_run.h"

#include <gtest/gtest.h>

#include "tests/harness.h"

namespace testing_support {

namespace {
// The module name is padded to eight characters, hence three spaces before "at"; the match needs
// them exactly.
const std::string kReportTail = " in module DIDEZ2   at address ";
}  // namespace

std::string Outcome::report() const {
  // The prompt is the last row, with an empty row above it: prompt on row 5, report on row 3.
  const std::string& line = rows[lastRow - 2];
  const std::size_t at = line.find(kReportTail);
  return at == std::string::npos ? "no report: " + line : line.substr(0, at);
}

Outcome RunOperation(void (*operation)(), const std::string& keys, std::optional<std::uint32_t> state,
                     const std::function<void(host::TestHost&)>& prepare, const std::function<void()>& after) {
  host::TestHost host;
  host.type(keys);
  if (prepare) prepare(host);
  Outcome run;
  run.status = RunOperationOnTestHost(host, operation, state, after);
  run.endTime = host.now();
  run.rows = ScreenRows();
  // Stops at 1 even on a blank screen.
  run.lastRow = 30;
  while (run.lastRow > 1 && run.rows[run.lastRow].empty()) --run.lastRow;
  return run;
}

void ExpectRows(const Outcome& run, int first, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(run.rows[first + i], rows[i]) << "row " << first + i;
  }
  // With first 3 and two rows given, rows 5 to 30 must be empty, so stray output further down
  // fails too.
  for (std::size_t row = first + rows.size(); row <= 30; ++row) EXPECT_EQ(run.rows[row], "") << "row " << row;
}

}  // namespace testing_support
