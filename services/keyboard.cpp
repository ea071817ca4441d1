// The keyboard buffer, a bounded ring, fed by the host's events.
#include "services/keyboard.h"

#include <array>
#include <cstdint>

#include "base/limits.h"
#include "services/platform.h"

namespace services {
namespace {

class Keyboard final : public host::EventSink {
 public:
  void keyTyped(host::Key key) override {
    if (count_ == limits::kKeyBufferSize) {
      Platform().beep();
      return;
    }
    keys_[(first_ + count_) % limits::kKeyBufferSize] = key;
    ++count_;
  }
  void keyDown() override { keyDownSeen_ = true; }
  void breakKey() override { breakPending_ = true; }
  void quit(int exitStatus) override {
    if (!quitStatus_) quitStatus_ = exitStatus;
  }
  void inputEnded() override { inputEnded_ = true; }

  bool empty() const { return count_ == 0; }
  host::Key take() {
    const host::Key key = keys_[first_];
    first_ = (first_ + 1) % limits::kKeyBufferSize;
    --count_;
    return key;
  }
  void discard() {
    first_ = 0;
    count_ = 0;
  }

  std::array<host::Key, limits::kKeyBufferSize> keys_{};
  int first_ = 0;
  int count_ = 0;
  bool keyDownSeen_ = false;
  bool breakPending_ = false;
  bool inputEnded_ = false;
  bool inEmptyPolls_ = false;
  std::optional<int> quitStatus_;
};

Keyboard board;

// How long a poll that finds nothing lets the host sleep: one timer tick.
constexpr std::int64_t kIdlePollMicroseconds = static_cast<std::int64_t>(limits::kTickMicroseconds);
constexpr std::int64_t kIdleWaitMicroseconds = limits::kIdleWaitMicroseconds;

// The program waits for a key: the screen is shown, then the host delivers one on demand or
// sleeps until its next event.
void SleepUntilAKeyMayCome() {
  host::Host& platform = Platform();
  PresentNow();
  if (platform.keysOnDemand()) {
    platform.needKey(board);
  } else {
    platform.waitUntil(platform.now() + kIdleWaitMicroseconds, board);
  }
}

Text KeyText(host::Key key) {
  if (key.code != 0) return Text(1, static_cast<char>(key.code));
  return Text{'\0', static_cast<char>(key.scan)};
}

}  // namespace

Text PollKey() {
  keyboard::PumpEvents();
  if (board.empty()) {
    host::Host& platform = Platform();
    if (platform.keysOnDemand()) {
      BeginWait();
      platform.needKey(board);
      keyboard::EndIfQuitRequested();  // a signal that cut the read short is no end of input
      if (board.inputEnded_ && board.empty()) BreakProgram();
    } else {
      if (!board.inEmptyPolls_) BeginWait();
      board.inEmptyPolls_ = true;
      platform.waitUntil(platform.now() + kIdlePollMicroseconds, board);
      keyboard::EndIfQuitRequested();
      return Text();
    }
  }
  board.inEmptyPolls_ = false;
  if (board.empty()) return Text();
  return KeyText(board.take());
}

namespace keyboard {

void PumpEvents() {
  Platform().pumpEvents(board);
  EndIfQuitRequested();
}

std::optional<host::Key> WaitForKey() {
  for (;;) {
    PumpEvents();
    if (board.breakPending_) return std::nullopt;
    if (!board.empty()) return board.take();
    if (board.inputEnded_) return std::nullopt;
    SleepUntilAKeyMayCome();
  }
}

void WaitForKeyAtEnd() {
  // The break that ended the program, and one still held through the prompt's pause, are no
  // answer to the prompt; a new press is.
  board.breakPending_ = false;
  BeginWait();
  for (;;) {
    Platform().pumpEvents(board);
    if (!board.empty() || board.breakPending_ || board.inputEnded_ || board.quitStatus_) return;
    SleepUntilAKeyMayCome();
  }
}

void DiscardWaitingKeys() { board.discard(); }

void ClearKeyDown() { board.keyDownSeen_ = false; }
bool KeyDownSeen() { return board.keyDownSeen_; }

void EndIfQuitRequested() {
  if (board.quitStatus_) QuitProgram(*board.quitStatus_);
}

void Type(host::Key key) { board.keyTyped(key); }

void Reset() { board = Keyboard{}; }

host::EventSink& Sink() { return board; }

}  // namespace keyboard
}  // namespace services
