// The v1.1 decoder (menu choice 2): a .c11 file back to text, each line lowered by the
// difference its count line and its length give, into a file named by the extension line.
#include <cmath>
#include <cstdint>
#include <optional>

#include "coding/frame.h"
#include "coding/operations.h"
#include "services/files.h"
#include "services/graphics.h"
#include "services/number_reader.h"
#include "services/numbers.h"
#include "services/screen.h"

namespace coding {

using namespace services;

namespace {

bool StartsWithDot(std::string_view line) { return !line.empty() && line[0] == '.'; }

// Where a count line should be, a line that starts with a dot is the extension line of the
// next coding in the same file (a count line starts with a blank or a minus sign).
bool StartsNextCoding(std::string_view line) { return StartsWithDot(line); }

// Writes the coded line with every character lowered by the difference: code - difference
// rounded to a number, then to the nearest whole number, then CharFromCode. A whole difference
// of moderate size (every one the coder writes) leaves each value exact and whole and within
// 16 bits, so the line is shifted at once, in the file's buffer, with the same result and the
// same error 5.
constexpr std::uint32_t kLargestWholeShift = 32000;

void WriteDecoded(std::string_view codedLine, double difference) {
  if (std::fabs(difference) <= kLargestWholeShift && static_cast<int>(difference) == difference) {
    WriteShiftedLine(kOutputFile, codedLine, -static_cast<int>(difference));
    return;
  }
  Text outputLine;
  for (int i = 1; i <= TextLength(codedLine); ++i) {
    const number value = StoreNumber(CharCodeAt(codedLine, i) - difference);
    AppendText(outputLine, CharFromCode(RoundToInteger(value)));
  }
  WriteLine(kOutputFile, outputLine);
}

// Decodes one pair. A count line as the coder writes it was read already (`count`); any other
// is read now, by the general rules, once its coded line is there. Where the count is a plain
// whole number that the length divides, the difference is that quotient, taken in integers:
// the quotient in floating point would be the same whole number.
void WritePair(std::optional<std::uint32_t> count, const Text& countLine, std::string_view codedLine) {
  const auto length = static_cast<std::uint32_t>(TextLength(codedLine));
  if (length == 0) return WriteDecoded(codedLine, 0);  // an empty line, without a division
  if (count && *count % length == 0 && *count / length <= kLargestWholeShift) {
    return WriteShiftedLine(kOutputFile, codedLine, -static_cast<int>(*count / length));
  }
  WriteDecoded(codedLine, (count ? *count : TextToNumber(countLine)) / static_cast<double>(length));
}

// The shift of a pair that WritePair would shift at once, whole: nothing for any other pair and
// for the extension line of a next coding, which go line by line. Built into the loop of
// ShiftLinePairs.
[[gnu::always_inline]] inline std::optional<int> WholeShift(std::string_view countLine, std::size_t length) {
  if (length == 0) return StartsNextCoding(countLine) ? std::nullopt : std::optional<int>(0);
  // The count line is followed by its line end, the coded line and its line end. (The extension
  // line of a next coding is no plain count.)
  const std::optional<std::uint32_t> count = PlainCount(countLine, countLine.size() + 4 + length);
  const auto divisor = static_cast<std::uint32_t>(length);  // a line's length: a 32-bit division is quicker
  if (!count || *count % divisor != 0 || *count / divisor > kLargestWholeShift) return std::nullopt;
  return -static_cast<int>(*count / divisor);
}

constexpr std::string_view kNotValidV11 = "ERROR: Not a valid v1.1 .c11 file";

// The refusal of a file whose extension line fails the check; what was decoded before stays.
FileResult RefuseFile() {
  PrintLine(kNotValidV11);
  PrintLine("");
  CloseBothFiles();  // file 2 is not open yet for the first extension line: closing it does nothing
  return Refused(kNotValidV11);
}

}  // namespace

// An extension line starts with a dot. It names the output beside the input, so it must not
// hold anything that would lead elsewhere: a directory separator or a drive.
bool IsExtensionLine(std::string_view line) {
  return StartsWithDot(line) && line.find_first_of("/\\:") == std::string_view::npos;
}

void DecodeV11() { OperationScreen(kDecodeV11Title, DecodeV11File); }

FileResult DecodeV11File(const Text& enteredName) {
  const Text baseName = BaseName(enteredName);
  PrintLine("");
  PrintLine("Opening files..");
  OpenInput(enteredName);
  Text extensionLine(ReadLine(kInputFile));
  if (!IsExtensionLine(extensionLine)) return RefuseFile();
  Text outputName = JoinText(baseName, extensionLine);
  OpenOutput(outputName);
  PrintLine("Done");
  PrintLine("Decoding..");

  Text heldCountLine;  // a count line of another form, kept while its coded line is read
  while (!AtEnd(kInputFile)) {
    if (ShiftLinePairs(kInputFile, kOutputFile, WholeShift) > 0) continue;  // the usual pairs of a buffer at once
    const std::string_view countLine = ReadLine(kInputFile);
    if (StartsNextCoding(countLine)) {
      extensionLine = countLine;
      if (!IsExtensionLine(extensionLine)) return RefuseFile();
      CloseFile(kOutputFile);
      outputName = JoinText(baseName, extensionLine);
      OpenOutput(outputName);
      continue;
    }
    const std::optional<std::uint32_t> count = PlainCount(countLine);
    if (!count) heldCountLine = countLine;
    WritePair(count, heldCountLine, ReadLine(kInputFile));
  }

  PrintLine("File decoded");
  PrintLine("Closing files..");
  CloseBothFiles();
  PrintLine("Done");
  ReportOutputName("Your coded file is called ", outputName);
  PauseSeconds(1);
  FinishOperation(2);
  return Written(outputName);
}

}  // namespace coding
