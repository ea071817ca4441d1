// Decodes arbitrary file bytes as a .c11 file on the test host and checks the outcome against
// a model of the decoder: the extension line, then count line and coded line in turn, each
// character lowered by count / length (rounded to single precision, then to the nearest whole
// number, within 0-255); a line that begins with a dot where a count line should be is the
// extension line of the next coding in the file. Beyond the model: nothing is written but the
// files named by the extension lines, beside the input; each holds whole lines (it is empty or
// ends in CR LF) unless appending began over end-mark padding, which it never cuts off; the
// input stays as it was.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "coding/operations.h"
#include "fuzz/line_model.h"
#include "fuzz/number_model.h"
#include "fuzz/support.h"
#include "services/codepage437.h"

namespace {

constexpr std::string_view kInput = "in.c11";
constexpr std::string_view kBaseName = "in";

// An output file as appending writes it: from the first end mark among its last 128 bytes on
// when only end marks follow it (over that padding, never shortening the file), else at its end.
struct ModelFile {
  std::string bytes;
  std::size_t position = 0;
  bool overOldBytes = false;  // appending began before the end, at an end mark

  void open() {
    const std::size_t from = bytes.size() > 128 ? bytes.size() - 128 : 0;
    const std::size_t mark = bytes.find('\x1a', from);
    const bool padding = mark != std::string::npos && bytes.find_first_not_of('\x1a', mark) == std::string::npos;
    position = padding ? mark : bytes.size();
    overOldBytes = overOldBytes || position < bytes.size();
  }
  void writeLine(const std::string& line) {
    const std::string whole = line + "\r\n";
    bytes.replace(position, std::min(whole.size(), bytes.size() - position), whole);
    position += whole.size();
  }
};

struct Expected {
  int status = 0;
  std::map<std::string, ModelFile> files;  // by their host names
};

// 64 for an output name the file service refuses (255 bytes at most on the host), 55 for the
// input's own name, else 0.
int OpenError(const std::string& name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::string_view("\"+,;<=>[]|*?").find(c) != std::string_view::npos) {
      return 64;
    }
  }
  if (name.find("..") != std::string::npos || services::Utf8OfCodes(name).size() > 255) return 64;
  return name == kInput ? 55 : 0;
}

bool ValidExtensionLine(const std::string& line) {
  return line.starts_with('.') && line.find_first_of("/\\:") == std::string::npos;
}

Expected Model(std::string_view bytes) {
  Expected expected;
  fuzz::LineModel reader(bytes);
  std::string extension;
  if (!reader.readLine(extension)) return {62, {}};
  if (!ValidExtensionLine(extension)) return {};
  ModelFile* output = nullptr;
  auto open = [&](const std::string& name) {
    if (const int error = OpenError(name)) return error;
    output = &expected.files[services::Utf8OfCodes(name)];
    output->open();
    return 0;
  };
  if (const int error = open(std::string(kBaseName) + extension)) return {error, {}};

  std::string countLine, codedLine;
  while (!reader.atEnd()) {
    reader.readLine(countLine);
    if (countLine.starts_with('.')) {
      if (!ValidExtensionLine(countLine)) return expected;  // refused: what was written stays
      if (const int error = open(std::string(kBaseName) + countLine)) {
        expected.status = error;
        return expected;
      }
      continue;
    }
    if (!reader.readLine(codedLine)) {
      expected.status = 62;
      return expected;
    }
    std::string decoded;
    if (!codedLine.empty()) {
      const fuzz::ModelNumber count = fuzz::ModelReadNumber(countLine);
      if (count.error != 0) {
        expected.status = count.error;
        return expected;
      }
      const double difference = count.value / static_cast<double>(codedLine.size());
      for (const char c : codedLine) {
        const float value = static_cast<float>(static_cast<unsigned char>(c) - difference);
        if (std::isinf(value)) {
          expected.status = 6;
          return expected;
        }
        const double code = std::nearbyint(value);
        if (code < -32768 || code > 32767) {
          expected.status = 6;
          return expected;
        }
        if (code < 0 || code > 255) {
          expected.status = 5;
          return expected;
        }
        decoded += static_cast<char>(static_cast<int>(code));
      }
    }
    output->writeLine(decoded);
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fuzz::Sandbox sandbox;
  fuzz::WriteBytes(std::string(kInput), bytes);
  const Expected expected = Model(bytes);

  const int status = fuzz::RunOperation(coding::DecodeV11, std::string(kInput) + "\rk");
  if (status != expected.status) {
    fuzz::Fail("status " + std::to_string(status) + ", the rules give " + std::to_string(expected.status), bytes);
  }
  if (fuzz::ReadBytes(std::string(kInput)) != bytes) fuzz::Fail("the input file changed", bytes);
  std::size_t outputs = 0;
  for (const std::string& path : fuzz::Sandbox::Listing()) {
    if (path == "work/" || path == "work/" + std::string(kInput)) continue;
    const std::string name = path.substr(5);
    const auto model = expected.files.find(name);
    if (model == expected.files.end()) fuzz::Fail("wrote " + path + ", which the rules do not name", bytes);
    ++outputs;
    const std::string output = fuzz::ReadBytes(name);
    if (!output.empty() && !output.ends_with("\r\n") && !model->second.overOldBytes) {
      fuzz::Fail(name + " ends in the middle of a line: \"" + fuzz::Escaped(output) + "\"", bytes);
    }
    if (output != model->second.bytes) {
      fuzz::Fail(name + " holds \"" + fuzz::Escaped(output) + "\", the rules give \"" +
                     fuzz::Escaped(model->second.bytes) + "\"",
                 bytes);
    }
  }
  if (outputs != expected.files.size()) fuzz::Fail("an output file the rules name is missing", bytes);
  return 0;
}
