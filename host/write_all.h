// Writing the whole of a text to a descriptor, as the hosts write to the console and pipes.
#pragma once

#include <string_view>

namespace host {

// Writes all of the bytes to the descriptor; true when every byte went. Stops at a failure, and
// once a signal that ends the program has come, before a write or when one is cut short by it:
// a reader that does not read must not hold the end.
bool WriteAll(int descriptor, std::string_view bytes);

}  // namespace host
