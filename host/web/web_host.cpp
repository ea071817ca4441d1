// The web host, a thin translator between the browser page (page.js) and the services.
// Implements: the 640 x 480 picture on the page's canvas, drawn at most once a frame from
// requestAnimationFrame and at once before every wait; keydown events as PC codes through the
// hosts' key table (web_keys.h), every keydown, Ctrl+Break (held, one break); the browser's
// clock; every wait and, during long output, a short pause each frame given back to the
// browser through Asyncify, so the page stays responsive and an idle program costs no CPU; a
// WebAudio beep; the transcript (the stream host's UTF-8 text) for the page's live region;
// the files saved to the browser's storage whenever the program waits; the name rules, for the
// page to refuse at once a file it could add but the program could not open.
// Not implemented: no redirection (keyboard and screen are always the page's), no quit.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/web/web_keys.h"
#include "services/codepage437.h"
#include "services/display.h"
#include "services/file_names.h"
#include "services/limits.h"
#include "services/palette.h"
#include "services/runtime_error.h"
#include "services/snapshots.h"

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
// Keys the page holds for the program between two looks; more are dropped, as a full
// keyboard buffer drops them.
constexpr std::size_t kMaxQueuedEvents = 256;
// The transcript goes to the page once a frame and at every wait, and no more of it than the
// page keeps: beyond twice this many bytes the oldest lines are dropped.
constexpr std::size_t kTranscriptKept = 32 * 1024;
// Looking at the clock costs more than a short print: present() looks once in so many calls.
constexpr int kPresentsPerClockLook = 32;

struct Event {
  enum class Kind : std::uint8_t { keyDown, typed, breakKey };
  Kind kind;
  Key key;
};

class WebHost;
WebHost* current = nullptr;  // the host of the run in progress, for the page's calls
std::string endLine;         // how the run ended, as the page shows it: empty after the normal end

class WebHost final : public Host {
 public:
  WebHost() {
    for (int colour = 0; colour < limits::kColours; ++colour) palette_[colour] = services::PaletteColour(colour);
    rgba_.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 255);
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
    if (picture.version() == shownVersion_ && !exposed_) return;
    if (waiting) {
      drawFrame();
      return;
    }
    if (!framePending_) {
      framePending_ = true;
      PageRequestFrame();
    }
    // Long output without a wait still lets the browser draw and take events once a frame.
    if (++presentsSinceClockLook_ < kPresentsPerClockLook) return;
    presentsSinceClockLook_ = 0;
    if (now() - lastYield_ >= kFrameMicroseconds) yieldToBrowser();
  }

  std::int64_t now() override { return static_cast<std::int64_t>((emscripten_get_now() - start_) * 1000.0); }
  TimeOfDay timeOfDay() override { return TimeOfDayAt(std::chrono::system_clock::now()); }

  void pumpEvents(EventSink& sink) override { deliver(sink); }

  void waitUntil(std::int64_t deadline, EventSink& sink) override {
    for (;;) {
      if (deliver(sink)) return;
      const std::int64_t start = now();
      if (start >= deadline) return;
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
  void writeConsole(std::string_view text) override {
    flushTranscript();
    PageTranscript(text.data(), static_cast<int>(text.size()), 0);  // already UTF-8
  }
  // The end line is kept for the page, without the program's name and the line feed.
  void writeError(std::string_view line) override {
    if (line.starts_with(services::kErrorLinePrefix)) line.remove_prefix(services::kErrorLinePrefix.size());
    if (line.ends_with('\n')) line.remove_suffix(1);
    endLine = line;
  }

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

  void drawFrame() {
    framePending_ = false;
    if (picture_ == nullptr) return;
    std::uint8_t* out = rgba_.data();
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* row = picture_->pixelRow(y);
      for (int x = 0; x < kWidth; ++x, out += 4) {
        const services::Rgb& rgb = palette_[row[x] & 0x0F];
        out[0] = rgb.red;
        out[1] = rgb.green;
        out[2] = rgb.blue;
      }
    }
    PageDrawFrame(rgba_.data());
    shownVersion_ = picture_->version();
    exposed_ = false;
  }

  void yieldToBrowser() {
    PageYield();
    lastYield_ = now();
  }

  void keepTranscriptBounded() {
    if (transcript_.size() <= 2 * kTranscriptKept) return;
    const auto kept = std::lower_bound(lineEnds_.begin(), lineEnds_.end(), transcript_.size() - kTranscriptKept);
    if (kept == lineEnds_.end()) return;  // one long line: kept whole until it ends
    const std::size_t cut = *kept;
    transcript_.erase(0, cut);
    lineEnds_.erase(lineEnds_.begin(), kept + 1);
    for (std::size_t& end : lineEnds_) end -= cut;
    linesDropped_ = true;
  }

  void flushTranscript() {
    if (transcript_.empty() && lineEnds_.empty()) return;
    std::string utf8(services::kLongestUtf8 * transcript_.size() + lineEnds_.size() + 1, '\0');
    char* out = utf8.data();
    std::size_t from = 0;
    for (const std::size_t end : lineEnds_) {
      out = services::EncodeUtf8(std::string_view(transcript_).substr(from, end - from), out);
      *out++ = '\n';
      from = end;
    }
    out = services::EncodeUtf8(std::string_view(transcript_).substr(from), out);
    PageTranscript(utf8.data(), static_cast<int>(out - utf8.data()), linesDropped_ ? 1 : 0);
    transcript_.clear();
    lineEnds_.clear();
    linesDropped_ = false;
  }

  services::Rgb palette_[limits::kColours] = {};
  std::vector<std::uint8_t> rgba_;
  double start_ = 0;
  const Picture* picture_ = nullptr;
  std::uint64_t shownVersion_ = 0;
  bool exposed_ = false;
  bool framePending_ = false;
  std::int64_t lastYield_ = 0;
  std::deque<Event> events_;
  int presentsSinceClockLook_ = 0;
  std::string transcript_;  // codes not yet handed to the page
  std::vector<std::size_t> lineEnds_;  // where lines of it end
  bool linesDropped_ = false;
};

// Why the program cannot open a file of a name, as zovavere_name_problem reports it.
enum class NameProblem : int {
  none = 0,
  folderPart = 1,      // "/" or "\\" in it, or "." or "..": the files are all in one folder
  notInCodePage = 2,   // a character the screen has no code for, so it cannot be typed
  tooLong = 3,         // longer than an answer or the file system's limits
  refusedCharacter = 4,
  blankAtEnd = 5,      // a typed answer loses its blanks at the start and the end
  dots = 6,           // a dot at the start, or two in a row
  deviceOrDrive = 7,
};

int Problem(NameProblem problem, std::size_t at = 0) { return static_cast<int>(problem) * 65536 + static_cast<int>(at); }

int NameProblemOf(std::string_view utf8) {
  if (utf8 == "." || utf8 == "..") return Problem(NameProblem::folderPart);
  std::string codes;
  for (std::size_t at = 0, place = 0; at < utf8.size(); ++place) {
    const auto character = services::DecodeUtf8Character(utf8.substr(at));
    if (!character) return Problem(NameProblem::notInCodePage, place);
    if (character->point == '/' || character->point == '\\') return Problem(NameProblem::folderPart, place);
    const auto code = services::CodeOfUnicode(character->point);
    if (!code) return Problem(NameProblem::notInCodePage, place);
    codes += static_cast<char>(*code);
    at += character->length;
  }
  if (codes.empty()) return Problem(NameProblem::folderPart);
  if (codes.size() > static_cast<std::size_t>(limits::kMaxAnswerLength)) return Problem(NameProblem::tooLong);
  if (codes.front() == ' ') return Problem(NameProblem::blankAtEnd, 0);
  if (codes.back() == ' ') return Problem(NameProblem::blankAtEnd, codes.size() - 1);
  const services::file_names::MappedName mapped = services::file_names::MapFileName(codes);
  if (mapped.kind == services::file_names::NameKind::hostPath) return Problem(NameProblem::none);
  if (mapped.kind != services::file_names::NameKind::refused) return Problem(NameProblem::deviceOrDrive);
  const std::size_t refused = codes.find_first_of("\"+,;<=>[]|*?:");
  if (refused != std::string::npos) return Problem(NameProblem::refusedCharacter, refused);
  for (std::size_t at = 0; at < codes.size(); ++at) {
    if (static_cast<unsigned char>(codes[at]) < 32) return Problem(NameProblem::refusedCharacter, at);
  }
  if (codes.front() == '.' || codes.find("..") != std::string::npos) return Problem(NameProblem::dots);
  return Problem(NameProblem::tooLong);  // within an answer, beyond the file system's limits
}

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

// Why a file of this name (UTF-8) could not be opened by the program: 0 when it can, else the
// reason (NameProblem) times 65536 plus the place of the character at fault, counted in
// characters.
EMSCRIPTEN_KEEPALIVE int zovavere_name_problem(const char* name) { return host::NameProblemOf(name); }

// The screen as a snapshot's .txt has it (window.zovavereCellView).
EMSCRIPTEN_KEEPALIVE const char* zovavere_cell_view() {
  static std::string text;
  text = services::CellViewText(services::display::CurrentPicture());
  return text.c_str();
}

}  // extern "C"
