// The line editor of typed answers: up to 255 characters edited at the cursor in overwrite or
// insert mode, shown while typed, with the block mark at the editing position.
#pragma once

#include "services/text.h"

namespace services::line_editor {

// Lets the user type one answer from the cursor on and returns it when Enter is pressed; the
// cursor then stands at column 1 of the row below the answer. Ctrl+C or a pending break ends
// the program with "*Break*" right after the answer.
Text EditAnswer();

}  // namespace services::line_editor
