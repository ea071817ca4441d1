// Feeds the line reader arbitrary file bytes and checks every line, every end test and the
// error past the end against the byte-at-a-time model of the reading rules. The first byte
// chooses where the end is tested: before every line as the operations do, or now and then.
#include <cstdint>
#include <string>

#include "fuzz/line_model.h"
#include "fuzz/support.h"
#include "services/files.h"
#include "services/platform.h"
#include "services/program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned pattern = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const fuzz::Sandbox sandbox;
  fuzz::WriteBytes("in.txt", bytes);

  host::TestHost host;
  services::AttachPlatform(host);
#ifdef ZOVAVERE_SMALL_FILE_BUFFER
  services::files_testing::SetBufferSize(ZOVAVERE_SMALL_FILE_BUFFER);
#endif
  fuzz::LineModel model(bytes);
  const int status = fuzz::ErrorOf([&] {
    services::OpenFile("in.txt", 1, services::ForReading);
    std::string expected;
    for (unsigned step = 0;; ++step) {
      // Bit n of the pattern: whether the end is tested before line n (mod 8); pattern 0 tests
      // it before every line.
      if (pattern == 0 || (pattern >> (step % 8) & 1)) {
        const bool atEnd = services::AtEnd(1);
        if (atEnd != model.atEnd()) {
          fuzz::Fail("AtEnd before line " + std::to_string(step + 1) + " says " + (atEnd ? "yes" : "no"), bytes);
        }
        if (atEnd) break;
      }
      const bool modelHasLine = model.readLine(expected);
      if (!modelHasLine && !model.tooLong) {
        const int error = fuzz::ErrorOf([] { services::ReadLine(1); });
        if (error != 62) fuzz::Fail("ReadLine past the end gives error " + std::to_string(error), bytes);
        break;
      }
      if (model.tooLong) {
        const int error = fuzz::ErrorOf([] { services::ReadLine(1); });
        if (error != 5) fuzz::Fail("a line beyond 32767 characters gives error " + std::to_string(error), bytes);
        return;
      }
      const std::string line(services::ReadLine(1));
      if (line != expected) {
        fuzz::Fail("line " + std::to_string(step + 1) + " is \"" + fuzz::Escaped(line) + "\", the rules give \"" +
                       fuzz::Escaped(expected) + "\"",
                   bytes);
      }
    }
    // At the end it stays at the end.
    if (!services::AtEnd(1)) fuzz::Fail("AtEnd says no after the last line", bytes);
    const int error = fuzz::ErrorOf([] { services::ReadLine(1); });
    if (error != 62) fuzz::Fail("ReadLine at the end gives error " + std::to_string(error), bytes);
  });
  services::CloseAllFiles();
  if (status != 0) fuzz::Fail("the reading raised error " + std::to_string(status), bytes);
  return 0;
}
