// The stream host. Keys are taken from standard input only when the program asks for one, so
// they never arrive during a pause; LF, CR and CR LF are each one Enter.
#include "host/stream/stream_host.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "host/signals.h"
#include "host/stream/key_sequences.h"
#include "services/codepage437.h"

namespace host {
namespace {

constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::size_t kMaxSequence = 16;

class StreamHost final : public Host {
 public:
  StreamHost() {
    CatchEndSignals();
    const auto wall = std::chrono::system_clock::now();
    startSeconds_ = std::chrono::system_clock::to_time_t(wall);
    startMicroseconds_ = std::chrono::duration_cast<std::chrono::microseconds>(
                             wall.time_since_epoch()).count() % 1000000;
  }
  ~StreamHost() override { flush(); }

  bool openDisplay() override { return true; }
  void closeDisplay() override { flush(); }
  void present(const Picture&, bool) override {}

  std::int64_t now() override { return time_; }
  TimeOfDay timeOfDay() override {
    const std::int64_t micro = startMicroseconds_ + time_;
    std::time_t seconds = startSeconds_ + static_cast<std::time_t>(micro / 1000000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(micro % 1000000 / 10000)};
  }

  void pumpEvents(EventSink& sink) override {
    if (const int signalNumber = PendingEndSignal()) sink.quit(128 + signalNumber);
  }
  void waitUntil(std::int64_t deadline, EventSink& sink) override {
    if (deadline > time_) time_ = deadline;
    pumpEvents(sink);
  }
  bool keysOnDemand() const override { return true; }
  void needKey(EventSink& sink) override {
    flush();
    const int byte = nextByte();
    pumpEvents(sink);
    if (byte < 0) {
      sink.inputEnded();
      return;
    }
    const Key key = decode(static_cast<std::uint8_t>(byte));
    if (key.code == 0 && key.scan == 0) return;  // a sequence with no key of ours
    sink.keyDown();
    sink.keyTyped(key);
  }

  void beep() override {}
  bool consoleRedirected() const override { return true; }
  void transcribeText(std::string_view codes) override {
    std::size_t plain = 0;  // codes 32-126 are their own UTF-8: appended in one piece
    while (plain < codes.size() && codes[plain] >= 32 && codes[plain] < 127) ++plain;
    out_.append(codes.substr(0, plain));
    for (const char code : codes.substr(plain)) services::AppendUtf8OfCode(out_, static_cast<std::uint8_t>(code));
    if (out_.size() >= kFlushSize) flush();
  }
  void transcribeLineEnd() override {
    out_ += '\n';
    if (out_.size() >= kFlushSize) flush();
  }
  void writeConsole(std::string_view text) override {
    out_ += text;
    flush();
  }

 private:
  static constexpr std::size_t kFlushSize = 64 * 1024;

  Key decode(std::uint8_t byte) {
    if (byte == '\n') return {kEnter, 0};
    if (byte == '\r') {
      if (peekByte() == '\n') nextByte();
      return {kEnter, 0};
    }
    if (byte != kEscape) return {byte, 0};
    const int introducer = peekByte();
    if (introducer != '[' && introducer != 'O') return {kEscape, 0};
    std::string sequence(1, static_cast<char>(nextByte()));
    for (;;) {
      const int next = nextByte();
      if (next < 0) return {};
      sequence += static_cast<char>(next);
      const bool finalByte = next >= 0x40 && next <= 0x7E && !(introducer == '[' && sequence.size() == 1);
      if (finalByte || sequence.size() >= kMaxSequence) break;
      if (introducer == 'O') break;
    }
    return KeyOfSequence(sequence).value_or(Key{});
  }

  int peekByte() {
    if (!fill()) return -1;
    return in_[inPosition_];
  }
  int nextByte() {
    if (!fill()) return -1;
    return in_[inPosition_++];
  }
  bool fill() {
    if (inPosition_ < inLength_) return true;
    if (ended_) return false;
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, in_, sizeof in_);
      if (got > 0) {
        inPosition_ = 0;
        inLength_ = static_cast<std::size_t>(got);
        return true;
      }
      if (got < 0 && errno == EINTR && PendingEndSignal() == 0) continue;
      ended_ = true;
      return false;
    }
  }
  void flush() {
    std::size_t written = 0;
    while (written < out_.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, out_.data() + written, out_.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // a closed output: the transcript is lost, the program goes on
      written += static_cast<std::size_t>(n);
    }
    out_.clear();
  }

  std::int64_t time_ = 0;
  std::time_t startSeconds_ = 0;
  std::int64_t startMicroseconds_ = 0;
  unsigned char in_[4096];
  std::size_t inPosition_ = 0;
  std::size_t inLength_ = 0;
  bool ended_ = false;
  std::string out_;
};

}  // namespace

std::unique_ptr<Host> MakeStreamHost() { return std::make_unique<StreamHost>(); }

}  // namespace host
