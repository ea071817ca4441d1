// Codes arbitrary text and decodes the result again, with v1.0 and with v1.1, on the test
// host. The text must come back byte for byte as the reading rules give its lines, each
// followed by CR LF, unless it holds a line the rules cannot code: then the coder ends with
// error 5 at the first such line, and the lines before it come back. v1.0 cannot code a
// character above 127; v1.1 cannot code a line that no difference from 1 to 126 keeps within
// 255 and off the codes 10, 13 and 26. The first three bytes set the generator (the v1.1
// differences), the rest is the text.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "coding/operations.h"
#include "fuzz/line_model.h"
#include "fuzz/support.h"

namespace {

bool CodableByV10(const std::string& line) {
  for (const char c : line) {
    if (static_cast<unsigned char>(c) + 128 > 255) return false;
  }
  return true;
}

bool CodableByV11(const std::string& line) {
  for (int difference = 1; difference <= 126; ++difference) {
    bool safe = true;
    for (const char c : line) {
      const int code = static_cast<unsigned char>(c) + difference;
      if (code > 255 || code == 10 || code == 13 || code == 26) safe = false;
    }
    if (safe) return true;
  }
  return false;
}

// Codes t.txt, moves the coded file to u.<extension> and decodes it into u.txt; fails unless
// the coder's status is the one the rules give and u.txt holds the lines the coder took.
void RoundTrip(const char* code, void (*coder)(), void (*decoder)(), const std::string& extension,
               bool (*codable)(const std::string&), const std::vector<std::string>& lines,
               std::optional<std::uint32_t> state, std::string_view input) {
  std::string expected;
  int expectedStatus = 0;
  std::size_t firstRefused = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!codable(lines[i])) {
      expectedStatus = 5;
      firstRefused = i;
      break;
    }
    expected += lines[i] + "\r\n";
  }
  const std::string what = std::string(code) + ": ";
  const int status = fuzz::RunOperation(coder, "t.txt\rk", state);
  if (status != expectedStatus) {
    fuzz::Fail(what + "coding ends with status " + std::to_string(status) + ", the rules give " +
                   std::to_string(expectedStatus) +
                   (expectedStatus == 5 ? " at line " + std::to_string(firstRefused + 1) : std::string()),
               input);
  }
  std::error_code error;
  std::filesystem::rename("t." + extension, "u." + extension, error);
  if (error) fuzz::Fail(what + "no coded file", input);
  const int decodeStatus = fuzz::RunOperation(decoder, "u." + extension + "\rk");
  const std::string decoded = fuzz::ReadBytes("u.txt");
  if (decodeStatus != 0 || decoded != expected) {
    fuzz::Fail(what + "decoding ends with status " + std::to_string(decodeStatus) + " and gives \"" +
                   fuzz::Escaped(decoded) + "\", the text was \"" + fuzz::Escaped(expected) + "\"",
               input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint32_t state = 0;
  for (std::size_t i = 0; i < 3; ++i) state = state << 8 | (i < size ? data[i] : 0);
  const std::string_view text(reinterpret_cast<const char*>(data) + std::min<std::size_t>(size, 3),
                              size - std::min<std::size_t>(size, 3));
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const fuzz::Sandbox sandbox;
  fuzz::WriteBytes("t.txt", text);
  const std::vector<std::string> lines = fuzz::LineModel(text).allLines();

  RoundTrip("v1.0", coding::CodeV10, coding::DecodeV10, "cod", CodableByV10, lines, std::nullopt, input);
  std::filesystem::remove("u.txt");
  RoundTrip("v1.1", coding::CodeV11, coding::DecodeV11, "c11", CodableByV11, lines, state, input);
  if (fuzz::ReadBytes("t.txt") != text) fuzz::Fail("the text file changed", input);
  return 0;
}
