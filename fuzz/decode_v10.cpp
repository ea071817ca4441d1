// Decodes arbitrary file bytes as a .cod file on the test host and checks the outcome against
// the rules: every line read by the reading rules comes out lowered by the v1.0 offset, each
// followed by CR LF, up to a line that holds a code below the offset (error 5, that line not
// written); nothing else is written, and the input stays as it was.
#include <cstdint>
#include <string>
#include <vector>

#include "coding/operations.h"
#include "fuzz/line_model.h"
#include "fuzz/support.h"

namespace {

constexpr int kOffset = 128;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fuzz::Sandbox sandbox;
  fuzz::WriteBytes("in.cod", bytes);
  const std::vector<std::string> before = fuzz::Sandbox::Listing();

  std::string expected;
  int expectedStatus = 0;
  for (const std::string& line : fuzz::LineModel(bytes).allLines()) {
    std::string decoded;
    for (const char c : line) {
      const int code = static_cast<unsigned char>(c) - kOffset;
      if (code < 0) break;
      decoded += static_cast<char>(code);
    }
    if (decoded.size() != line.size()) {
      expectedStatus = 5;
      break;
    }
    expected += decoded + "\r\n";
  }

  const int status = fuzz::RunOperation(coding::DecodeV10, "in.cod\rk");
  if (status != expectedStatus) {
    fuzz::Fail("status " + std::to_string(status) + ", the rules give " + std::to_string(expectedStatus), bytes);
  }
  if (fuzz::ReadBytes("in.cod") != bytes) fuzz::Fail("the input file changed", bytes);
  const std::string output = fuzz::ReadBytes("in.txt");
  if (!fuzz::Exists("in.txt") || output != expected) {
    fuzz::Fail("in.txt holds \"" + fuzz::Escaped(output) + "\", the rules give \"" + fuzz::Escaped(expected) + "\"",
               bytes);
  }
  std::vector<std::string> after = fuzz::Sandbox::Listing();
  std::erase(after, "work/in.txt");
  if (after != before) fuzz::Fail("files other than in.txt were written", bytes);
  return 0;
}
