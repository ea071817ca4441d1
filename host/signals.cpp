// The end signals, recorded for the event pump.
#include "host/signals.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace host {
namespace {

volatile std::sig_atomic_t pendingSignal = 0;

void Record(int signalNumber) {
  if (pendingSignal == 0) pendingSignal = signalNumber;
}

}  // namespace

void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = Record;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns so the signal is seen
  for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT}) sigaction(signalNumber, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the file size limit fails (error 61) and is taken back
}

int PendingEndSignal() { return pendingSignal; }

void WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(descriptor, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR && PendingEndSignal() == 0) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace host
