// What the batch commands ask of a file besides running its operation: the output the
// operation will name first, the code a stream of coded data is in, and the line at which an
// operation met a character it cannot take.
#pragma once

#include <optional>
#include <string_view>

#include "coding/frame.h"

namespace coding {

// The name of the first output the operation writes for the entered name: the base name and
// the operation's extension, or for DecodeV11File the extension line read from the file.
// Nothing when the name is too short, or the .c11 file's first line cannot be read or is no
// extension line. Opens and closes file 1; never raises.
std::optional<Text> FirstOutputName(FileWork work, const Text& enteredName);

// The code of coded data told from its first bytes (`whole`: they are all of it). A .c11 file
// begins with an extension line and then a count line, or ends there; every byte of a .cod
// file's content is above the v1.0 offset's floor, but for its line ends. Nothing when the
// bytes say neither.
std::optional<FileWork> DecoderOfData(std::string_view start, bool whole);

// Where an operation that stopped with error 5 met what it cannot take: the line's number and
// the code (or a line beyond the longest text). Nothing when a second reading finds nothing.
// Opens and closes file 1; never raises.
struct UncodableLine {
  int line = 0;
  int code = 0;
  bool besideControlCodes = false;  // v1.1: the code is codable, but not with the line's codes below 26
  bool tooLong = false;
};
std::optional<UncodableLine> FindUncodableLine(FileWork work, const Text& enteredName);

}  // namespace coding
