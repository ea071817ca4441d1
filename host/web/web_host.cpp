// The web host, a thin translator between the browser page (page.js) and the services.
// Implements: the 640 x 480 picture on the page's canvas, drawn at once before every wait, from
// requestAnimationFrame during a pause, and every few frames during long output; keydown
// events as PC codes through the hosts' key table (web_keys.h), every keydown, Ctrl+Break
// (held, one break); the browser's clock; every wait and, during long output, a short pause
// each frame given back to the browser through Asyncify, so the page stays responsive and an
// idle program costs no CPU; a WebAudio beep; the last lines of the transcript (the stream
// host's UTF-8 text) for the page's live region; the files saved to the browser's storage
// whenever the program waits. (The name rules the page
// asks before it adds a file are the file service's, in app/web_names.cpp.)
// Not implemented: no redirection (keyboard and screen are always the page's), no quit.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/cell_view_text.h"
#include "base/codepage437.h"
#include "base/limits.h"
#include "base/palette.h"
#include "host/clock.h"
#include "host/web/web_keys.h"

// The page's side (page.js sets Module.page); each call is one line of glue.
EM_JS(void, PageShowScreen, (int shown), { Module.page.showScreen(!!shown); });
EM_JS(void, PageDrawFrame, (const std::uint8_t* rgba), { Module.page.drawFrame(rgba); });
EM_JS(void, PageRequestFrame, (), { Module.page.requestFrame(); });
EM_JS(void, PageBeep, (), { Module.page.beep(); });
EM_JS(void, PageTranscript, (const char* text, int length, int linesDropped), {
  Module.page.transcript(UTF8ToString(text, length), !!linesDropped);
});
EM_JS(void, PageIdle, (), { Module.page.idle(); });
EM_JS(void, PageEnded, (const char* how), { Module.page.ended(UTF8ToString(how)); });
EM_ASYNC_JS(void, PageWaitForEvent, (double milliseconds), { await Module.page.waitForEvent(milliseconds); });
EM_ASYNC_JS(void, PageYield, (), { await Module.page.yieldToBrowser(); });

namespace host {
namespace {

constexpr int kWidth = limits::kScreenWidth;
constexpr int kHeight = limits::kScreenHeight;
constexpr std::int64_t kFrameMicroseconds = 1000000 / limits::kFramesPerSecond;
constexpr std::size_t kMaxQueuedEvents = limits::kPageQueuedEvents;
constexpr std::size_t kTranscriptKept = limits::kPageTranscriptKept;
constexpr std::size_t kTranscriptLines = limits::kPageTranscriptLines;
constexpr std::int64_t kClockLookMicroseconds = limits::kPageClockLookMicroseconds;
constexpr std::int64_t kMostPresentsPerClockLook = limits::kPageMostPresentsPerClockLook;
constexpr std::int64_t kRedrawMicroseconds = kFrameMicroseconds * limits::kPageFramesPerRedraw;

struct Event {
  enum class Kind : std::uint8_t { keyDown, typed, breakKey };
  Kind kind;
  Key key;
};

// Codes of the transcript not yet handed to the page, in a buffer that grows by doubling, so
// that a line is appended by one copy.
class TranscriptCodes {
 public:
  void append(std::string_view codes) {
    if (codes.size() > capacity_ - size_) grow(size_ + codes.size());
    std::memcpy(data_.get() + size_, codes.data(), codes.size());
    size_ += codes.size();
  }
  void dropFirst(std::size_t count) {
    std::memmove(data_.get(), data_.get() + count, size_ - count);
    size_ -= count;
  }
  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  void grow(std::size_t wanted) {
    const std::size_t capacity = std::max({wanted, 2 * capacity_, std::size_t{4096}});
    auto data = std::make_unique<char[]>(capacity);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

class WebHost;
WebHost* current = nullptr;  // the host of the run in progress, for the page's calls
std::string endLine;         // how the run ended, as the page shows it: empty after the normal end
const Picture* lastPicture = nullptr;  // the last picture handed to a host, for the page's cell view

class WebHost final : public Host {
 public:
  WebHost() {
    for (int colour = 0; colour < limits::kColours; ++colour) {
      const base::Rgb rgb = base::PaletteColour(colour);
      const std::uint8_t pixel[4] = {rgb.red, rgb.green, rgb.blue, 255};
      std::memcpy(&palette_[colour], pixel, sizeof pixel);
    }
    rgba_.assign(static_cast<std::size_t>(kWidth) * kHeight, palette_[0]);
    start_ = emscripten_get_now();
    current = this;
  }
  ~WebHost() override {
    flushTranscript();
    if (current == this) current = nullptr;
  }

  bool openDisplay() override {
    PageShowScreen(1);
    shownVersion_ = 0;
    exposed_ = true;
    return true;
  }
  void closeDisplay() override {
    picture_ = nullptr;
    framePending_ = false;
    PageShowScreen(0);
  }

  void present(const Picture& picture, bool waiting) override {
    picture_ = &picture;
    lastPicture = &picture;
    if (waiting) {
      if (changed()) drawFrame();
      return;
    }
    // Long output without a wait lets the browser take events once a frame and redraws the
    // screen every few frames: a redraw costs the browser about half a frame's time.
    if (++presentsSinceClockLook_ < presentsPerClockLook_) return;
    lookAtTheClock();
  }

  std::int64_t now() override { return static_cast<std::int64_t>((emscripten_get_now() - start_) * 1000.0); }
  TimeOfDay timeOfDay() override { return TimeOfDayAt(std::chrono::system_clock::now()); }

  void pumpEvents(EventSink& sink) override { deliver(sink); }

  void waitUntil(std::int64_t deadline, EventSink& sink) override {
    for (;;) {
      if (deliver(sink)) return;
      const std::int64_t start = now();
      if (start >= deadline) return;
      // What was printed since the last frame is drawn during the pause.
      if (picture_ != nullptr && changed()) requestFrame();
      flushTranscript();
      PageIdle();
      PageWaitForEvent(static_cast<double>(deadline - start) / 1000.0);
      lastYield_ = now();
    }
  }

  void beep() override { PageBeep(); }

  bool consoleRedirected() const override { return false; }
  // The codes are kept as they come and made UTF-8 only when they go to the page, so a long
  // output costs a copy of the lines the page keeps.
  void transcribeText(std::string_view codes) override {
    transcript_.append(codes);
    keepTranscriptBounded();
  }
  void transcribeLineEnd() override {
    lineEnds_.push_back(transcript_.size());
    keepTranscriptBounded();
  }
  void transcribeLine(std::string_view codes) override {
    transcript_.append(codes);
    lineEnds_.push_back(transcript_.size());
    keepTranscriptBounded();
  }
  void transcribePlainLine(std::string_view codes) override { transcribeLine(codes); }
  void writeConsole(std::string_view text) override {
    flushTranscript();
    PageTranscript(text.data(), static_cast<int>(text.size()), 0);  // already UTF-8
  }
  // The end's report is kept for the page.
  void programEnded(const EndReport& end) override { endLine = end.report; }

  // From the page.
  void keyDown(std::string_view key, std::string_view code, web::DomModifiers held, bool& used, bool& fullScreen) {
    const web::WebKey translated = web::TranslateKeyDown(key, code, held);
    used = translated.used();
    fullScreen = translated.action.kind == KeyAction::Kind::toggleFullScreen;
    queue({Event::Kind::keyDown, {}});
    switch (translated.action.kind) {
      case KeyAction::Kind::typed: queue({Event::Kind::typed, translated.action.key}); break;
      case KeyAction::Kind::breakKey: queue({Event::Kind::breakKey, {}}); break;
      case KeyAction::Kind::toggleFullScreen:
      case KeyAction::Kind::none: break;
    }
    for (const Key typed : translated.text) queue({Event::Kind::typed, typed});
  }
  void frame() {
    if (framePending_) drawFrame();
    flushTranscript();
  }

 private:
  void queue(Event event) {
    if (events_.size() < kMaxQueuedEvents) events_.push_back(event);
  }

  // Hands the queued events on; true when there were any.
  bool deliver(EventSink& sink) {
    if (events_.empty()) return false;
    while (!events_.empty()) {
      const Event event = events_.front();
      events_.pop_front();
      switch (event.kind) {
        case Event::Kind::keyDown: sink.keyDown(); break;
        case Event::Kind::typed: sink.keyTyped(event.key); break;
        case Event::Kind::breakKey: sink.breakKey(); break;
      }
    }
    return true;
  }

  bool changed() const { return picture_->version() != shownVersion_ || exposed_; }

  void requestFrame() {
    if (framePending_) return;
    framePending_ = true;
    PageRequestFrame();
  }

  // The picture in the page's colours, each text row converted only when it has changed.
  void drawFrame() {
    framePending_ = false;
    if (picture_ == nullptr) return;
    for (int row = 1; row <= limits::kRows; ++row) {
      const std::uint64_t version = picture_->rowVersion(row);
      if (version == shownRowVersions_[row - 1] && !exposed_) continue;
      shownRowVersions_[row - 1] = version;
      for (int y = (row - 1) * limits::kCellHeight; y < row * limits::kCellHeight; ++y) {
        const std::uint8_t* pixels = picture_->pixelRow(y);
        std::uint32_t* out = rgba_.data() + static_cast<std::size_t>(y) * kWidth;
        for (int x = 0; x < kWidth; ++x) out[x] = palette_[pixels[x] & 0x0F];
      }
    }
    PageDrawFrame(reinterpret_cast<const std::uint8_t*>(rgba_.data()));
    shownVersion_ = picture_->version();
    exposed_ = false;
    lastDrawn_ = now();
  }

  // Once a frame, a moment for the browser; every few frames, with a redraw. Out of the way
  // of the present that only counts.
  [[gnu::noinline]] void lookAtTheClock() {
    const std::int64_t time = now();
    presentsPerClockLook_ = PresentsUntilNextLook(presentsSinceClockLook_, time - lastClockLook_);
    presentsSinceClockLook_ = 0;
    lastClockLook_ = time;
    if (time - lastYield_ < kFrameMicroseconds) return;
    // Asked for a frame before the redraw is due: the browser draws one that has waited.
    if (time - lastDrawn_ >= kRedrawMicroseconds - kFrameMicroseconds && changed()) requestFrame();
    yieldToBrowser();
  }

  // Presents to go by before the next look at the clock: as many as came in about
  // kClockLookMicroseconds the last time, so that the yields keep to the frames however long a
  // present takes.
  static int PresentsUntilNextLook(std::int64_t presents, std::int64_t elapsed) {
    const std::int64_t rate = presents * kClockLookMicroseconds / std::max<std::int64_t>(elapsed, 1);
    return static_cast<int>(std::clamp<std::int64_t>(rate, 1, kMostPresentsPerClockLook));
  }

  void yieldToBrowser() {
    PageYield();
    lastYield_ = now();
  }

  // The page reads out no more than the last kTranscriptLines lines of what it is handed at a
  // time, so older lines are dropped here: a long output costs a copy of each line, and the
  // page is handed a few lines a frame. Beyond kTranscriptKept bytes, lines go as well; one
  // long line is kept whole until it ends.
  void keepTranscriptBounded() {
    if (lineEnds_.size() > 2 * kTranscriptLines || transcript_.size() > 2 * kTranscriptKept) dropOldestLines();
  }
  [[gnu::noinline]] void dropOldestLines() {
    std::size_t dropped = 0;  // the lines to drop, from the oldest
    if (lineEnds_.size() > 2 * kTranscriptLines) dropped = lineEnds_.size() - kTranscriptLines;
    if (transcript_.size() > 2 * kTranscriptKept) {
      const auto kept = std::lower_bound(lineEnds_.begin(), lineEnds_.end(), transcript_.size() - kTranscriptKept);
      if (kept != lineEnds_.end()) dropped = std::max(dropped, static_cast<std::size_t>(kept - lineEnds_.begin()) + 1);
    }
    if (dropped == 0) return;
    const std::size_t cut = lineEnds_[dropped - 1];
    transcript_.dropFirst(cut);
    lineEnds_.erase(lineEnds_.begin(), lineEnds_.begin() + static_cast<std::ptrdiff_t>(dropped));
    for (std::size_t& end : lineEnds_) end -= cut;
    linesDropped_ = true;
  }

  void flushTranscript() {
    if (transcript_.empty() && lineEnds_.empty()) return;
    std::string utf8(base::kLongestUtf8 * transcript_.size() + lineEnds_.size() + 1, '\0');
    char* out = utf8.data();
    const std::string_view codes = transcript_.view();
    std::size_t from = 0;
    for (const std::size_t end : lineEnds_) {
      out = base::EncodeUtf8(codes.substr(from, end - from), out);
      *out++ = '\n';
      from = end;
    }
    out = base::EncodeUtf8(codes.substr(from), out);
    PageTranscript(utf8.data(), static_cast<int>(out - utf8.data()), linesDropped_ ? 1 : 0);
    transcript_.clear();
    lineEnds_.clear();
    linesDropped_ = false;
  }

  std::uint32_t palette_[limits::kColours] = {};  // red, green, blue and alpha bytes in memory order
  std::vector<std::uint32_t> rgba_;                // the picture as the page's canvas takes it
  double start_ = 0;
  const Picture* picture_ = nullptr;
  std::uint64_t shownVersion_ = 0;
  std::uint64_t shownRowVersions_[limits::kRows] = {};
  bool exposed_ = false;
  bool framePending_ = false;
  std::int64_t lastYield_ = 0;
  std::int64_t lastDrawn_ = 0;
  std::int64_t lastClockLook_ = 0;
  std::deque<Event> events_;
  int presentsSinceClockLook_ = 0;
  int presentsPerClockLook_ = 1;
  TranscriptCodes transcript_;  // codes not yet handed to the page
  std::vector<std::size_t> lineEnds_;  // where lines of it end
  bool linesDropped_ = false;
};

}  // namespace

std::unique_ptr<Host> MakeWebHost() { return std::make_unique<WebHost>(); }

void ShowProgramEnd() {
  PageEnded(endLine.c_str());
  endLine.clear();
}

}  // namespace host

// What the page calls.
extern "C" {

// A keydown event, with Shift, Ctrl, the left Alt, AltGr, Meta and a repeat as bits 0-5 of
// `modifiers`; returns bit 0 when the program takes the key (the page then keeps it from
// the browser) and bit 1 for Alt+Enter (the page toggles full screen).
EMSCRIPTEN_KEEPALIVE int zovavere_key_down(const char* key, const char* code, int modifiers) {
  if (host::current == nullptr) return 0;
  const host::web::DomModifiers held{(modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0,
                                     (modifiers & 8) != 0, (modifiers & 16) != 0, (modifiers & 32) != 0};
  bool used = false;
  bool fullScreen = false;
  host::current->keyDown(key, code, held, used, fullScreen);
  return (used ? 1 : 0) | (fullScreen ? 2 : 0);
}

// The browser is about to draw a frame.
EMSCRIPTEN_KEEPALIVE void zovavere_frame() {
  if (host::current != nullptr) host::current->frame();
}

// The screen as a snapshot's .txt has it (window.zovavereCellView).
EMSCRIPTEN_KEEPALIVE const char* zovavere_cell_view() {
  static std::string text;
  text = host::lastPicture != nullptr ? base::CellViewText(*host::lastPicture) : std::string();
  return text.c_str();
}

}  // extern "C"
