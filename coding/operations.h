// The four coding operations of menu choices 1 to 4. Each asks for a file name, writes its
// output beside the input and ends with the return-to-menu pause.
#pragma once

#include "coding/frame.h"

namespace coding {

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

}  // namespace coding
