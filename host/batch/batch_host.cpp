// The batch host.
// Implements: virtual time, so that a timed pause costs nothing; the real time of day, for the
// seeding of the generator; SIGTERM, SIGHUP and SIGINT as a quit with 128 + n; console text on
// standard error.
// Not implemented: no display (it never opens) and no screen (nothing is printed), no keys (the input has ended), no beep, no
// transcript; standard input and the terminal are never touched.
#include "host/batch/batch_host.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <utility>

#include "host/clock.h"
#include "host/signals.h"
#include "host/write_all.h"

namespace host {
namespace {

class BatchHost final : public Host {
 public:
  explicit BatchHost(std::function<void()> atEveryPump) : atEveryPump_(std::move(atEveryPump)) {
    CatchEndSignals();
    std::signal(SIGPIPE, SIG_IGN);  // a reader of the names that goes away must not end the run unclosed
  }

  bool openDisplay() override { return false; }
  void closeDisplay() override {}
  void present(const Picture&, bool) override {}

  std::int64_t now() override { return clock_.now(); }
  TimeOfDay timeOfDay() override { return clock_.timeOfDay(); }

  void pumpEvents(EventSink& sink) override {
    if (const int signalNumber = PendingEndSignal()) sink.quit(128 + signalNumber);
    if (atEveryPump_) atEveryPump_();
  }
  void waitUntil(std::int64_t deadline, EventSink& sink) override {
    clock_.advanceTo(deadline);
    pumpEvents(sink);
  }
  bool keysOnDemand() const override { return true; }
  void needKey(EventSink& sink) override {
    pumpEvents(sink);
    sink.inputEnded();
  }

  void beep() override {}
  bool keepsScreen() const override { return false; }
  bool consoleRedirected() const override { return true; }
  void writeConsole(std::string_view text) override { WriteAll(STDERR_FILENO, text); }

 private:
  std::function<void()> atEveryPump_;
  VirtualClock clock_;
};

}  // namespace

std::unique_ptr<Host> MakeBatchHost(std::function<void()> atEveryPump) {
  return std::make_unique<BatchHost>(std::move(atEveryPump));
}

}  // namespace host
