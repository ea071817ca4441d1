// The frame the four coding operations share: the screen up to the typed name, the names
// derived from it, the two files, the closing lines and the return to the menu.
#pragma once

#include <optional>
#include <string_view>

#include "services/runtime_error.h"
#include "services/text.h"

namespace coding {

using services::Text;
using services::Where;

// File 1 is the file an operation reads, file 2 the file it writes.
inline constexpr int kInputFile = 1;
inline constexpr int kOutputFile = 2;

// An operation's title bar (runs of the double line before and after the title) and prompt.
struct OperationTitle {
  int before;
  std::string_view title;
  int after;
  std::string_view prompt;
};

inline constexpr OperationTitle kCodeV11Title{22, "Zovavere Coder V1.1 - CODING(.c11)", 22,
                                              "Enter filename of file to be coded"};
inline constexpr OperationTitle kDecodeV11Title{21, "Zovavere Coder V1.1 - DECODING(.c11)", 22,
                                                "Enter filename of file to be decoded"};
inline constexpr OperationTitle kCodeV10Title{22, "Zovavere Coder V1.1 - CODING(.cod)", 22, "Enter file name"};
inline constexpr OperationTitle kDecodeV10Title{21, "Zovavere Coder V1.1 - DECODING(.cod)", 21, "Enter file name"};

// What an operation did with one entered name: it wrote the output it reported, or one of
// its own checks refused the file (a run-time error ends the operation instead).
struct FileResult {
  bool written = false;
  Text outputName;             // written: the name the operation reported
  std::string_view refusal;    // refused: the first line of the operation's error message
};
inline FileResult Written(const Text& outputName) { return {true, outputName, {}}; }
inline FileResult Refused(std::string_view message) { return {false, {}, message}; }

// An operation on one entered name, from the first line after the name to the last before the
// return-to-menu pause. The menu operation and the batch both run these.
using FileWork = FileResult (*)(const Text& enteredName);

inline constexpr std::string_view kNoFilename = "ERROR: No Filename!";

// The start of every operation: clears the screen, draws the title bar in colour 14 and two
// empty lines, asks for the name in colour 10 and leaves colour 2 set for the rest. An empty
// name gets "ERROR: No Filename!" between two empty lines and the return-to-menu pause, and
// the result is empty: the operation then simply returns.
std::optional<Text> OperationStart(const OperationTitle& operation);

// A whole menu operation: its start, the work on the entered name, the return-to-menu pause.
void OperationScreen(const OperationTitle& operation, FileWork work);

// The entered name less its last four characters, whatever they are (error 5 for a name of one
// to three characters).
Text BaseName(std::string_view enteredName, const Where& where = Where::current());

// The base name followed by the extension (".cod", ".txt", ".c11" or the extension line).
Text OutputName(std::string_view enteredName, std::string_view extension, const Where& where = Where::current());

// Opens the entered name as file 1 for reading, and the output name as file 2 for appending.
// File 1 is always opened first, so a missing input stops before the output is created.
void OpenInput(std::string_view name, const Where& where = Where::current());
void OpenOutput(std::string_view name, const Where& where = Where::current());

// Closes file 1, then file 2.
void CloseBothFiles(const Where& where = Where::current());

// The closing report: the words (ending in a blank, with or without a colon), then the name as
// a line.
void ReportOutputName(std::string_view words, std::string_view outputName);

// The end of a successful run: that many empty lines (the return-to-menu pause follows).
void FinishOperation(int emptyLines);

}  // namespace coding
