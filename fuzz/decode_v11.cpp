// Decodes arbitrary file bytes as a .c11 file on the test host. The outcome must be one the
// rules allow: the end of the operation or one of the run-time errors a foreign file can give;
// only files named by the base name and an extension line, beside the input, are written; each
// of them holds whole lines (it is empty or ends in CR LF); the input stays as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "coding/operations.h"
#include "fuzz/support.h"

namespace {

// 5 and 6: a code out of range; 13: a count line with a type mark it does not satisfy; 55: an
// extension line that names the input itself; 62: a count line without its coded line; 64: an
// extension line that is no good file name.
bool AllowedStatus(int status) {
  for (const int allowed : {0, 5, 6, 13, 55, 62, 64}) {
    if (status == allowed) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::Sandbox::Fresh();
  fuzz::WriteBytes("in.c11", bytes);

  const int status = fuzz::RunOperation(coding::DecodeV11, "in.c11\rk");
  if (!AllowedStatus(status)) fuzz::Fail("status " + std::to_string(status), bytes);
  if (fuzz::ReadBytes("in.c11") != bytes) fuzz::Fail("the input file changed", bytes);
  for (const std::string& path : fuzz::Sandbox::Listing()) {
    if (path == "work/" || path == "work/in.c11") continue;
    const std::string name = path.substr(5);
    if (path.rfind("work/in.", 0) != 0 || name.find('/') != std::string::npos) {
      fuzz::Fail("wrote " + path + " (beside the work directory, or not named after the input)", bytes);
    }
    const std::string output = fuzz::ReadBytes(name);
    if (!output.empty() && !output.ends_with("\r\n")) {
      fuzz::Fail(name + " ends in the middle of a line: \"" + fuzz::Escaped(output) + "\"", bytes);
    }
  }
  return 0;
}
