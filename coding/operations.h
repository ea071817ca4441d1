// The four coding operations of menu choices 1 to 4. Each asks for a file name, writes its
// output beside the input and ends with the return-to-menu pause.
#pragma once

#include "coding/frame.h"

namespace coding {

// The v1.0 offset, 128: every code of 0-127 can be coded, and no coded character is 0, 10, 13
// or 26.
inline constexpr int kV10Offset = 128;

void CodeV11();
void DecodeV11();
void CodeV10();
void DecodeV10();

// The same operations on a name given rather than typed: everything between the prompt and
// the return-to-menu pause, the screen lines included.
FileResult CodeV11File(const Text& enteredName);
FileResult DecodeV11File(const Text& enteredName);
FileResult CodeV10File(const Text& enteredName);
FileResult DecodeV10File(const Text& enteredName);
// The v1.0 decoder under another coder's offset (26-129), by the same rules.
FileResult DecodeV10FileWithOffset(const Text& enteredName, int offset);

// Whether a line can be a .c11 file's extension line (the v1.1 decoder refuses any other).
bool IsExtensionLine(std::string_view line);

// Whether some difference codes the line to v1.1 code (else CodeV11File stops with error 5).
bool V11CanCodeLine(std::string_view line);

namespace line_by_line_testing {
// From now on v1.1 code takes every line the usual way, one at a time, never whole buffers of
// them (false gives the buffers back): the run the faster one is compared with.
void CodeV11LineByLine(bool lineByLine);
}  // namespace line_by_line_testing

}  // namespace coding
