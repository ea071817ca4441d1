// One coding operation run with typed keys, and the screen it leaves, for the operations' tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/test/test_host.h"

namespace testing_support {

struct Outcome {
  int status = 0;
  std::int64_t endTime = 0;       // virtual microseconds
  std::vector<std::string> rows;  // rows 1-30, index 0 unused
  int lastRow = 0;                // the last row that is not empty

  // The report line of the run-time error the screen ends with, the address left out.
  std::string report() const;
  // The last line the operation printed before the error report.
  const std::string& beforeReport() const { return rows[lastRow - 4]; }
};

// Runs one operation on the graphics screen with the keys typed, from a known generator state
// when one is given, with the host prepared first and `after` run last (still in the run);
// returns the screen it leaves: after the return-to-menu pause, or after the error report.
Outcome RunOperation(void (*operation)(), const std::string& keys, std::optional<std::uint32_t> state = {},
                     const std::function<void(host::TestHost&)>& prepare = {},
                     const std::function<void()>& after = {});

// Rows `first` on are these, and every row after them is empty.
void ExpectRows(const Outcome& run, int first, const std::vector<std::string>& rows);

}  // namespace testing_support
