// v1.0 code: every character of a line raised by one fixed offset into a .cod file
// (menu choice 3), and taken down by it again into a .txt file (menu choice 4).
#include "coding/frame.h"
#include "coding/operations.h"
#include "services/files.h"
#include "services/screen.h"

namespace coding {

using namespace services;

namespace {

constexpr std::string_view kNotValidV10 = "ERROR: Not a valid v1.0 .cod file";

bool PassesExtensionCheck(const Text& enteredName) {
  if (SameText(RightPart(enteredName, 3), "cod")) return true;
  PrintLine("");
  PrintLine(kNotValidV10);
  PrintText("       Extension is ");
  PrintText(RightPart(enteredName, 4));
  PrintLine(" ,should be .cod");
  PrintLine("");
  return false;
}

}  // namespace

void CodeV10() { OperationScreen(kCodeV10Title, CodeV10File); }

void DecodeV10() { OperationScreen(kDecodeV10Title, DecodeV10File); }

FileResult CodeV10File(const Text& enteredName) {
  const Text outputName = OutputName(enteredName, ".cod");
  PrintLine("Opening file..");
  OpenInput(enteredName);
  OpenOutput(outputName);
  PrintLine("Done");
  PrintLine("Coding..");

  // Every line, each character raised by the offset: while file 1 is not at its end, its
  // next line shifted is written to file 2.
  CopyShiftedLines(kInputFile, kOutputFile, kV10Offset);

  CloseBothFiles();
  PrintLine("File coded");
  ReportOutputName("Your coded file is called: ", outputName);
  FinishOperation(1);
  return Written(outputName);
}

FileResult DecodeV10File(const Text& enteredName) { return DecodeV10FileWithOffset(enteredName, kV10Offset); }

FileResult DecodeV10FileWithOffset(const Text& enteredName, int offset) {
  if (!PassesExtensionCheck(enteredName)) return Refused(kNotValidV10);
  const Text outputName = OutputName(enteredName, ".txt");
  PrintLine("Opening file..");
  OpenInput(enteredName);
  OpenOutput(outputName);
  PrintLine("Done");
  PrintLine("Decoding..");

  // Every line, each character lowered by the offset: while file 1 is not at its end, its
  // next line shifted is written to file 2.
  CopyShiftedLines(kInputFile, kOutputFile, -offset);

  CloseBothFiles();
  PrintLine("File decoded");
  ReportOutputName("Your decoded file is called: ", outputName);
  FinishOperation(1);
  return Written(outputName);
}

}  // namespace coding
