// The stream host. Keys are taken from standard input only when the program asks for one, so
// they never arrive during a pause; LF, CR and CR LF are each one Enter; a UTF-8 character of
// code page 437 is one key of its code, and any other byte a key of its own value.
#include "host/stream/stream_host.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/code_runs.h"
#include "base/codepage437.h"
#include "base/limits.h"
#include "host/clock.h"
#include "host/signals.h"
#include "host/stream/key_sequences.h"
#include "host/write_all.h"

namespace host {
namespace {

// Codes 32-126, whose UTF-8 forms in the transcript are the codes themselves.
bool PlainAscii(std::string_view codes) { return !base::AnyCodeOutside(codes, 32, 126); }

class StreamHost final : public Host, private InputBytes {
 public:
  StreamHost() {
    CatchEndSignals();
    std::signal(SIGPIPE, SIG_IGN);  // a reader that goes away must not end the program unclosed
  }
  ~StreamHost() override { flush(); }

  bool openDisplay() override { return true; }
  void closeDisplay() override { flush(); }
  void present(const Picture&, bool) override {}
  bool showsPictures() const override { return false; }

  std::int64_t now() override { return clock_.now(); }
  TimeOfDay timeOfDay() override { return clock_.timeOfDay(); }

  void pumpEvents(EventSink& sink) override {
    if (const int signalNumber = PendingEndSignal()) sink.quit(128 + signalNumber);
  }
  void waitUntil(std::int64_t deadline, EventSink& sink) override {
    clock_.advanceTo(deadline);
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
    const Key key = DecodeKey(static_cast<std::uint8_t>(byte), *this);
    if (key.code == 0 && key.scan == 0) return;  // a sequence with no key of ours
    sink.keyDown();
    sink.keyTyped(key);
  }

  void beep() override {}
  bool consoleRedirected() const override { return true; }
  void transcribeText(std::string_view codes) override {
    append(codes);
    if (outLength_ >= kFlushSize) flush();
  }
  void transcribeLineEnd() override {
    out_[outLength_++] = '\n';
    if (outLength_ >= kFlushSize) flush();
  }
  void transcribeLine(std::string_view codes) override {
    append(codes);
    out_[outLength_++] = '\n';
    if (outLength_ >= kFlushSize) flush();
  }
  // A progress line of 17-64 codes: its bytes and a line feed, with nothing called (and so no
  // register saved) unless the buffer is full. Other lengths take the way of any plain line.
  void transcribePlainLine(std::string_view codes) override {
    if (codes.size() <= 16 || codes.size() > 64) [[unlikely]] return transcribeOtherPlainLine(codes);
    char* const to = out_.get() + outLength_;
    if (codes.size() <= 32) {  // two moves that overlap
      std::memcpy(to, codes.data(), 16);
      std::memcpy(to + codes.size() - 16, codes.data() + codes.size() - 16, 16);
    } else {
      std::memcpy(to, codes.data(), 32);
      std::memcpy(to + codes.size() - 32, codes.data() + codes.size() - 32, 32);
    }
    to[codes.size()] = '\n';
    outLength_ += codes.size() + 1;
    if (outLength_ >= kFlushSize) [[unlikely]] return flushNow();
  }
  void writeConsole(std::string_view text) override {
    flush();
    writeAll(text);
  }

 private:
  // The transcript is written out in pieces of at least kFlushSize bytes; the buffer has room
  // for one more encoded piece of codes beyond that.
  static constexpr std::size_t kFlushSize = limits::kTranscriptBufferSize;
  static constexpr std::size_t kPieceCodes = limits::kTranscriptPieceCodes;
  static constexpr std::size_t kOutCapacity = kFlushSize + base::kLongestUtf8 * kPieceCodes + 1;

  // The codes into the buffer as UTF-8, flushing before a piece that might not fit; the usual
  // text (codes 32-126) as its bytes. There is room for a line end after it.
  void append(std::string_view codes) {
    if (codes.size() <= kPieceCodes && PlainAscii(codes)) {
      base::CopyCodes(out_.get() + outLength_, codes);
      outLength_ += codes.size();
      return;
    }
    while (!codes.empty()) {
      const std::string_view piece = codes.substr(0, kPieceCodes);
      if (outLength_ + base::kLongestUtf8 * piece.size() + 1 > kOutCapacity) flush();
      outLength_ = static_cast<std::size_t>(base::EncodeUtf8(piece, out_.get() + outLength_) - out_.get());
      codes.remove_prefix(piece.size());
    }
  }

  int peekByte() override {
    if (putBackCount_ > 0) return putBack_[putBackCount_ - 1];
    if (!fill()) return -1;
    return in_[inPosition_];
  }
  int nextByte() override {
    if (putBackCount_ > 0) return putBack_[--putBackCount_];
    if (!fill()) return -1;
    return in_[inPosition_++];
  }
  // Bytes read ahead and given back, the next one last.
  void putBack(std::uint8_t byte) override { putBack_[putBackCount_++] = byte; }
  // A signal ends a read that waits, and one that came before keeps the read from waiting.
  bool fill() {
    if (inPosition_ < inLength_) return true;
    if (ended_) return false;
    for (;;) {
      if (PendingEndSignal() != 0) return false;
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
  [[gnu::noinline, gnu::cold]] void flushNow() { flush(); }
  [[gnu::noinline]] void transcribeOtherPlainLine(std::string_view codes) {
    if (codes.size() > kPieceCodes) return transcribeLine(codes);
    base::CopyCodes(out_.get() + outLength_, codes);
    outLength_ += codes.size();
    out_[outLength_++] = '\n';
    if (outLength_ >= kFlushSize) flush();
  }
  void flush() {
    writeAll(std::string_view(out_.get(), outLength_));
    outLength_ = 0;
  }
  // A closed output, or a signal while a reader that does not read holds a write: the rest of
  // the transcript is lost and the program goes on to its end.
  // Once a write has failed (or a signal has come), the rest of the transcript is dropped.
  void writeAll(std::string_view bytes) {
    if (!outputLost_) outputLost_ = !WriteAll(STDOUT_FILENO, bytes);
  }

  VirtualClock clock_;
  unsigned char in_[limits::kStandardInputBufferSize];
  std::size_t inPosition_ = 0;
  std::size_t inLength_ = 0;
  bool ended_ = false;
  std::uint8_t putBack_[2] = {};
  std::size_t putBackCount_ = 0;
  std::unique_ptr<char[]> out_ = std::make_unique<char[]>(kOutCapacity);
  std::size_t outLength_ = 0;
  bool outputLost_ = false;
};

}  // namespace

std::unique_ptr<Host> MakeStreamHost() { return std::make_unique<StreamHost>(); }

}  // namespace host
