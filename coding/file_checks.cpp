// The batch's questions about a file: its first output, the code of coded data, the line an
// operation could not take.
#include "coding/file_checks.h"

#include <algorithm>
#include <cmath>

#include "coding/operations.h"
#include "services/files.h"
#include "services/numbers.h"

namespace coding {

using namespace services;

namespace {

constexpr int kExtensionLength = 4;
constexpr char kEndMark = 26;

// The line at `at` up to its CR, and where the next line starts; nothing when no CR ends it.
std::optional<std::string_view> LineAt(std::string_view bytes, std::size_t& at) {
  const std::size_t end = bytes.find('\r', at);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = bytes.substr(at, end - at);
  at = end + 1;
  if (at < bytes.size() && bytes[at] == '\n') ++at;
  return line;
}

// A count line as the coder writes it: a blank or a minus sign, then a number's digits.
bool IsCountLine(std::string_view line) {
  if (line.size() < 2 || (line[0] != ' ' && line[0] != '-')) return false;
  const bool digit = line.find_first_of("0123456789") != std::string_view::npos;
  return digit && line.find_first_not_of("0123456789.E+-", 1) == std::string_view::npos;
}

bool LooksLikeV11(std::string_view content, bool whole) {
  std::size_t at = 0;
  const std::optional<std::string_view> extension = LineAt(content, at);
  if (!extension || !IsExtensionLine(*extension)) return false;
  if (at == content.size()) return whole;  // the coding of an empty text
  std::optional<std::string_view> count = LineAt(content, at);
  if (!count && whole) count = content.substr(at);
  return count && IsCountLine(*count);
}

bool LooksLikeV10(std::string_view content) {
  return !content.empty() && std::all_of(content.begin(), content.end(), [](char c) {
    return static_cast<unsigned char>(c) >= kV10Offset || c == '\r' || c == '\n';
  });
}

// Reads file 1 (the entered name) line by line until `stop` says a line is the one; its
// number and what `stop` found. Lines beyond the longest text come out as tooLong.
template <typename Stop>
std::optional<UncodableLine> FirstLineWhere(const Text& enteredName, Stop stop) {
  std::optional<UncodableLine> found;
  int lineNumber = 0;
  const int error = RunUntilRuntimeError([&] {
    OpenInput(enteredName);
    while (!found && !AtEnd(kInputFile)) {
      ++lineNumber;
      try {
        found = stop(ReadLine(kInputFile), lineNumber);
      } catch (const ProgramEnd& end) {
        if (end.reason == EndReason::runtimeError && end.error == 5) found = UncodableLine{lineNumber, 0, false, true};
        throw;
      }
    }
    CloseFile(kInputFile);
  });
  (void)error;
  return found;
}

int HighestCode(std::string_view line) {
  int highest = 0;
  for (const char c : line) highest = std::max(highest, static_cast<int>(static_cast<unsigned char>(c)));
  return highest;
}

}  // namespace

std::optional<Text> FirstOutputName(FileWork work, const Text& enteredName) {
  if (enteredName.size() < kExtensionLength) return std::nullopt;
  const std::string_view base = std::string_view(enteredName).substr(0, enteredName.size() - kExtensionLength);
  if (work == CodeV11File) return Text(base) + ".c11";
  if (work == CodeV10File) return Text(base) + ".cod";
  if (work == DecodeV10File) return Text(base) + ".txt";
  std::optional<Text> name;
  RunUntilRuntimeError([&] {
    OpenInput(enteredName);
    const Text extensionLine(ReadLine(kInputFile));
    CloseFile(kInputFile);
    if (IsExtensionLine(extensionLine)) name = Text(base) + extensionLine;
  });
  return name;
}

std::optional<FileWork> DecoderOfData(std::string_view start, bool whole) {
  const std::size_t mark = start.find(kEndMark);
  if (mark != std::string_view::npos) {
    start = start.substr(0, mark);
    whole = true;
  }
  if (LooksLikeV11(start, whole)) return DecodeV11File;
  if (LooksLikeV10(start)) return DecodeV10File;
  return std::nullopt;
}

std::optional<UncodableLine> FindUncodableLine(FileWork work, const Text& enteredName) {
  if (work == CodeV10File || work == DecodeV10File) {
    const bool coding = work == CodeV10File;
    return FirstLineWhere(enteredName, [coding](std::string_view line, int number) -> std::optional<UncodableLine> {
      for (const char c : line) {
        const int code = static_cast<unsigned char>(c);
        if (coding ? code >= kV10Offset : code < kV10Offset) return UncodableLine{number, code};
      }
      return std::nullopt;
    });
  }
  if (work == CodeV11File) {
    return FirstLineWhere(enteredName, [](std::string_view line, int number) -> std::optional<UncodableLine> {
      if (V11CanCodeLine(line)) return std::nullopt;
      const int highest = HighestCode(line);
      return UncodableLine{number, highest, V11CanCodeLine(std::string(1, static_cast<char>(highest)))};
    });
  }
  // A .c11 file: the coded lines of its pairs, each lowered by its own difference.
  bool countLineNext = false;
  double count = 0;
  return FirstLineWhere(enteredName, [&](std::string_view line, int number) -> std::optional<UncodableLine> {
    if (number == 1 || (!countLineNext && !line.empty() && line[0] == '.')) return std::nullopt;  // an extension line
    if (!countLineNext) {
      countLineNext = true;
      count = TextToNumber(line);
      return std::nullopt;
    }
    countLineNext = false;
    if (line.empty()) return std::nullopt;
    const double difference = count / static_cast<double>(line.size());
    for (const char c : line) {
      const double value = std::nearbyint(static_cast<unsigned char>(c) - difference);
      if (value < 0 || value > 255) return UncodableLine{number, static_cast<unsigned char>(c)};
    }
    return std::nullopt;
  });
}

}  // namespace coding
