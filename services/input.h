// Typed answers: a prompt, the line editor, and the conversion of the answer to a text or a
// number ("Redo from start" when it cannot be converted).
#pragma once

#include <string_view>

#include "services/numbers.h"
#include "services/text.h"

namespace services {

// Shows the prompt and "? ", lets the user type an answer and returns it as a text.
Text InputText(std::string_view prompt);
// Shows the prompt and "? ", lets the user type an answer and returns it as one number.
number InputNumber(std::string_view prompt);

}  // namespace services
