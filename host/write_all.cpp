// The hosts' one write loop.
#include "host/write_all.h"

#include <unistd.h>

#include <cerrno>

#include "host/signals.h"

namespace host {

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    // Asked again after EINTR, so a signal that ends the program also ends the retries.
    if (PendingEndSignal() != 0) return false;
    const ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // After a short write, say 4 of 10 bytes, the other 6 go next.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace host
