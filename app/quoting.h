// Names in the program's messages, quoted as the shell would read them back: a message stays
// one line, and no byte of a name can act on the terminal.
#pragma once

#include <string>
#include <string_view>

namespace app {

// The name as it is when it holds only characters that need no quoting (letters, digits,
// UTF-8 characters and - _ . / , + = : @ % ^); else in single quotes, a quote inside as '\'',
// and every control byte and every byte that is no UTF-8 as $'\n', $'\033' and the like.
std::string QuotedName(std::string_view name);

}  // namespace app
