// What the fuzz targets share: a failed check that stops the run with its reason (libFuzzer
// then keeps the input), a private directory to work in, files in it, and runs of the
// program's operations on the test host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/test/test_host.h"
#include "tests/harness.h"

namespace fuzz {

// Set by the replay runner to the input being replayed, so that a failure names it.
extern const char* currentInput;

// Prints the reason (and the input's bytes, when short) and aborts.
[[noreturn]] void Fail(const std::string& reason, std::string_view input = {});

// Bytes shown with C escapes, cut after a few hundred.
std::string Escaped(std::string_view bytes);

// The fuzz run's own directory: while a Sandbox lives, <root>/work is the current directory,
// emptied for it; <root> holds nothing else, so anything written beside the work directory
// shows. The directory the run started in is current again afterwards (libFuzzer writes its
// corpus and findings there, by relative names too).
class Sandbox {
 public:
  // Makes the directories on first use and empties the work directory.
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  // Every path under <root>, relative to it, directories ending in '/', in sorted order.
  static std::vector<std::string> Listing();
};

// The harness's WriteBytes, the run failing when the bytes cannot be written.
void WriteBytes(const std::string& path, std::string_view bytes);
using testing_support::ReadBytes;
bool Exists(const std::string& path);

// Runs one operation on a fresh graphics screen of a test host with the keys typed (one key a
// byte, '\r' is Enter), the generator set first when a state is given; the exit status.
int RunOperation(void (*operation)(), std::string_view keys, std::optional<std::uint32_t> state = {});

// The number of the run-time error the call raises, 0 when it raises none.
using testing_support::ErrorOf;

}  // namespace fuzz
