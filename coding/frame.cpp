// The frame the four coding operations share.
#include "coding/frame.h"

#include "services/files.h"
#include "services/input.h"
#include "services/screen.h"
#include "services/screens.h"

namespace coding {

using namespace services;

namespace {

constexpr int kPromptColour = 10;
constexpr int kMessageColour = 2;
// The dot counts too, as in ".txt".
constexpr int kExtensionLength = 4;

}  // namespace

std::optional<Text> OperationStart(const OperationTitle& operation) {
  ClearScreen();
  TitleBar(operation.before, operation.title, operation.after);
  SetColour(kPromptColour);
  Text enteredName = InputText(operation.prompt);
  SetColour(kMessageColour);
  // The pause for an empty name is made here, so a caller that gets nothing back must not pause
  // again.
  if (SameText(enteredName, "")) {
    PrintLine("");
    PrintLine(kNoFilename);
    PrintLine("");
    ReturnToMenuPause();
    return std::nullopt;
  }
  return enteredName;
}

void OperationScreen(const OperationTitle& operation, FileWork work) {
  const std::optional<Text> enteredName = OperationStart(operation);
  if (!enteredName) return;
  // The result is dropped: a written and a refused file both end in the same pause, and the work
  // itself has to print what the user should see.
  work(*enteredName);
  ReturnToMenuPause();
}

Text BaseName(std::string_view enteredName, const Where& where) {
  // For "report.txt" the length is 10 - 4 = 6, giving "report"; a name of four characters gives an
  // empty base, and "abc" asks for -1 characters, which raises the error.
  return LeftPart(enteredName, TextLength(enteredName) - kExtensionLength, where);
}

Text OutputName(std::string_view enteredName, std::string_view extension, const Where& where) {
  return JoinText(BaseName(enteredName, where), extension, where);
}

void OpenInput(std::string_view name, const Where& where) { OpenFile(name, kInputFile, ForReading, where); }

// Appending means that an output already there is added to, not replaced.
void OpenOutput(std::string_view name, const Where& where) { OpenFile(name, kOutputFile, ForAppending, where); }

void CloseBothFiles(const Where& where) {
  CloseFile(kInputFile, where);
  CloseFile(kOutputFile, where);
}

void ReportOutputName(std::string_view words, std::string_view outputName) {
  PrintText(words);
  PrintLine(outputName);
}

void FinishOperation(int emptyLines) {
  for (int line = 0; line < emptyLines; ++line) PrintLine("");
}

}  // namespace coding
