// v1.1 code (menu choice 1): every line of a text file raised by a random difference of its
// own, written to a .c11 file as a count line (length × difference) and the coded line.
#include <cassert>
#include <cstdint>

#include "coding/frame.h"
#include "coding/operations.h"
#include "services/buffered_runs.h"
#include "services/files.h"
#include "services/number_text.h"
#include "services/numbers.h"
#include "services/platform.h"
#include "services/screen.h"
#include "services/shifted_text.h"

namespace coding {

using namespace services;

namespace {

constexpr int kExtensionLineLength = 4;
constexpr int kLargestDifference = 126;
constexpr int kLargestCode = 255;
// Codes a coded character must not take: the reader would end, join or cut the line there.
constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;
constexpr int kEndMark = 26;

// Which differences a line can be coded with so that the .c11 file decodes: none may raise a
// character beyond 255 or onto a line feed, a carriage return or the end mark.
class UsableDifferences {
 public:
  explicit UsableDifferences(std::string_view line) {
    const CodeRange range = RangeOf(line);
    largest_ = kLargestCode - range.highest;
    if (range.lowest >= kEndMark) return;  // ordinary text: no code below 26
    std::uint32_t lowCodes = 0;            // bit c: the line holds code c, for c below 26
    for (int i = 1; i <= TextLength(line); ++i) {
      const int code = CharCodeAt(line, i);
      if (code < kEndMark) lowCodes |= 1u << code;
    }
    for (int code = 0; code < kEndMark; ++code) {
      if ((lowCodes >> code & 1) == 0) continue;
      for (const int target : {kLineFeed, kCarriageReturn, kEndMark}) {
        if (target > code) refused_ |= std::uint32_t{1} << (target - code);
      }
    }
  }

  bool usable(int d) const {
    // Without branches: the difference is random, so a branch on it would go either way.
    return (d <= largest_) & ((d > kEndMark) | ((refused_ >> (d & 31) & 1) == 0));
  }

  bool anyUsable() const {
    for (int d = 1; d <= kLargestDifference; ++d) {
      if (usable(d)) return true;
    }
    return false;
  }

 private:
  int largest_ = 0;           // no character passes 255 up to this difference
  std::uint32_t refused_ = 0;  // bit d: difference d makes a 10, 13 or 26 (d is 26 at most)
};

// The progress line of every line coded: "Line", its number, "difference =" and its difference.
const ProgressForm kProgressForm("Line ", " difference = ");

// Floor(RandomValue() * 126) + 1: a whole number from 1 to 126, worked out in integers.
int DrawDifference() { return RandomWholeBelow(kLargestDifference) + 1; }

// The difference for a line that cannot take the one drawn: the next draws until one it can.
// A line that no difference can code ends the operation with error 5, as a code beyond 255
// does, before anything of it is shown or written.
int RedrawnDifference(const UsableDifferences& differences, int difference) {
  if (!differences.anyUsable()) RaiseRuntimeError(5);
  while (!differences.usable(difference)) difference = DrawDifference();
  return difference;
}

// The first difference drawn, unless it would give the .c11 file a character it cannot hold.
int DifferenceFor(std::string_view line) {
  const int difference = DrawDifference();
  const UsableDifferences differences(line);
  return differences.usable(difference) ? difference : RedrawnDifference(differences, difference);
}

// The count line's number: the length times the difference, at most 32,767 × 126.
std::uint32_t CountFor(std::string_view line, int difference) {
  return static_cast<std::uint32_t>(TextLength(line) * difference);
}

// Whether a run codes whole buffers of lines at a time (line_by_line_testing can turn it off).
bool buffersTaken = true;

// The lines that lie whole in the input's buffer, coded straight into the output's while it
// has room: the same draws, in the same order, the same progress lines where the screen is
// kept, and the same units as line by line. The usual line, of plain codes (32 to 127), can
// take any difference; another with no code below 26 can take the one drawn unless it lifts a
// code beyond 255, which the shift itself tells.
template <bool kShown>
void CodeBufferedLines(CountedNumber& lineNumber) {
  // Printing hears nothing and ends nothing, so that it may follow the unit within the run.
  auto show = [&lineNumber](int difference) {
    if constexpr (kShown) PrintProgressLine(kProgressForm, lineNumber, static_cast<number>(difference));
  };
  BufferedRun run = BeginBufferedRun(kInputFile, kOutputFile);
  std::string_view line;
  bool plain = false;
  while (run.nextLine(line, plain, BufferedRun::kPairExtra)) {
    if constexpr (kShown) lineNumber.countOne();
    const int drawn = DrawDifference();
    if (plain) {
      run.addWholeNumberAndPlainLine(CountFor(line, drawn), line, drawn);
      show(drawn);
      continue;
    }
    if (run.addWholeNumberAndShiftedLine(CountFor(line, drawn), line, drawn, kEndMark)) {
      show(drawn);
      continue;
    }
    const UsableDifferences differences(line);
    if (!differences.anyUsable()) EndBufferedRun(kInputFile, kOutputFile, run);  // the pairs before stay
    const int difference = RedrawnDifference(differences, drawn);
    [[maybe_unused]] const bool added = run.addWholeNumberAndShiftedLine(CountFor(line, difference), line, difference);
    assert(added && "a usable difference keeps every code within 0-255");
    show(difference);
  }
  EndBufferedRun(kInputFile, kOutputFile, run);
}

// Every line of the input coded, shown and written; whole buffers of lines at a time between
// the lines that go the usual way. Apart from the names its caller holds and with nothing of
// its own to destroy, so that no call of the loop needs a cleanup should it raise an error (in
// the browser build such calls cost a trip through its exception code).
[[gnu::noinline]] void CodeLines() {
  CountedNumber lineNumber;  // for the progress line alone
  const bool shown = ScreenKept();  // else the progress lines print nothing
  while (!AtEnd(kInputFile)) {
    lineNumber.countOne();
    const LineView line = ReadLine(kInputFile);
    const int difference = DifferenceFor(line);
    PrintProgressLine(kProgressForm, lineNumber, static_cast<number>(difference));
    // The count line and the coded line are one unit: no end of the program between them. The
    // difference keeps every character within 0-255 (DifferenceFor), so the coded line cannot fail.
    WriteWholeNumberAndShiftedLine(kOutputFile, CountFor(line, difference), line, difference);
    if (!buffersTaken) continue;
    if (shown) {
      CodeBufferedLines<true>(lineNumber);
    } else {
      CodeBufferedLines<false>(lineNumber);
    }
  }
}

}  // namespace

bool V11CanCodeLine(std::string_view line) { return UsableDifferences(line).anyUsable(); }

void CodeV11() { OperationScreen(kCodeV11Title, CodeV11File); }

namespace line_by_line_testing {
void CodeV11LineByLine(bool lineByLine) { buffersTaken = !lineByLine; }
}  // namespace line_by_line_testing

FileResult CodeV11File(const Text& enteredName) {
  PrintLine("Determining names..");
  const Text outputName = OutputName(enteredName, ".c11");
  const Text extensionLine = RightPart(enteredName, kExtensionLineLength);
  PrintLine("Done");
  PrintLine("Opening files..");
  OpenInput(enteredName);
  OpenOutput(outputName);
  PrintLine("Done");
  WriteLine(kOutputFile, extensionLine);
  PrintLine("Coding..");

  CodeLines();
  PrintLine("Done");
  PrintLine("Closing files..");
  CloseBothFiles();
  PrintLine("Done");
  PrintLine("File coded");
  ReportOutputName("Your coded file is called ", outputName);
  FinishOperation(1);
  return Written(outputName);
}

}  // namespace coding
