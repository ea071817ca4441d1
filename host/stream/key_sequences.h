// The xterm escape sequences (ESC [ ... and ESC O ...) of the keys without a character code.
#pragma once

#include <optional>
#include <string_view>

#include "host/host.h"

namespace host {

// The key of a whole sequence after ESC (such as "[A" or "[1;5D" or "OP"); nothing for a
// sequence this program has no key for.
std::optional<Key> KeyOfSequence(std::string_view afterEscape);

}  // namespace host
