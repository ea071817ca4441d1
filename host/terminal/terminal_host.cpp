// The terminal host, through ncursesw. Shows the cell view of the picture: glyphs as their
// Unicode characters, the character under the editing mark in reverse video (full block) or
// underlined (half block), other drawn cells as Braille patterns, in the 16 colours (or 8,
// bright ones bold; with NO_COLOR none, bright ones bold), only changed cells, at most 60
// frames a second. Keys: the editor's and PollKey's in the sequences of the terminal's entry
// and those of xterm, VT220, rxvt and the Linux console; Alt with letters and digits; Ctrl+C
// as code 3; a sequence of no key of ours is dropped whole. It cannot see Shift, Ctrl or Alt
// alone, nor Ctrl+Break: every key read is also the key-down. A terminal that cannot place
// the cursor (TERM unset or dumb, no terminfo entry) cannot show the screen.
// Built as the terminal module, whose one table (base/host_module.h) the program loads.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/codepage437.h"
#include "base/host_module.h"
#include "base/limits.h"
#include "base/scan_codes.h"
#include "generated/version.h"
#include "host/clock.h"
#include "host/signals.h"
#include "host/write_all.h"
#include "host/stream/key_sequences.h"
#include "host/terminal/cell_glyphs.h"

// Last: ncurses' names must not meet the standard headers. No macros, only functions.
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace host {
namespace {

using namespace host::scan;

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr wint_t kEscape = 27;
constexpr int kEscapeDelayMilliseconds = limits::kEscapeDelayMilliseconds;
constexpr std::int64_t kFrameMicroseconds = 1000000 / limits::kFramesPerSecond;
constexpr const char* kTooSmall = "Please make this terminal at least 80 x 30 characters";

// Why the terminal on standard output cannot show the screen (TERM unset, no terminfo entry,
// or a terminal that cannot place the cursor); nothing when it can.
std::optional<std::string> WhyTerminalCannotShowTheScreen();

// Key codes for the sequences this host defines itself, clear of the codes ncurses hands out.
constexpr int kOwnKeyCodes = 0x1000;

// The terminal colour of the program's colours 0-7; the bright ones 8-15 are these plus 8.
constexpr short kTerminalColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Ctrl with a cursor key: the terminal's own capability, else the usual xterm sequence.
struct ModifiedKey {
  const char* capability;
  const char* xtermSequence;
  std::uint8_t scan;
};
constexpr ModifiedKey kModifiedKeys[] = {
    {"kLFT5", "\033[1;5D", kCtrlLeft},     {"kRIT5", "\033[1;5C", kCtrlRight},
    {"kUP5", "\033[1;5A", kCtrlUp},        {"kDN5", "\033[1;5B", kCtrlDown},
    {"kHOM5", "\033[1;5H", kCtrlHome},     {"kEND5", "\033[1;5F", kCtrlEnd},
    {"kPRV5", "\033[5;5~", kCtrlPageUp},   {"kNXT5", "\033[6;5~", kCtrlPageDown},
    {"kIC5", "\033[2;5~", kCtrlInsert},    {"kDC5", "\033[3;5~", kCtrlDelete},
};

// The scan code of Alt with a letter (that of the letter's key) or a digit.
std::uint8_t AltScan(char c) {
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(kAlt1 + (c - '1'));
  if (c == '0') return kAlt0;
  constexpr std::string_view kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::uint8_t kRowScans[] = {16, 30, 44};
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (int row = 0; row < 3; ++row) {
    const auto at = kLetterRows[row].find(lower);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kRowScans[row] + at);
  }
  return 0;
}

std::optional<std::uint8_t> ScanOfKeyCode(wint_t code) {
  switch (code) {
    case KEY_UP: return kUp;
    case KEY_DOWN: return kDown;
    case KEY_LEFT: return kLeft;
    case KEY_RIGHT: return kRight;
    case KEY_HOME: case KEY_A1: case KEY_FIND: return kHome;
    case KEY_END: case KEY_C1: case KEY_SELECT: return kEnd;
    case KEY_PPAGE: case KEY_A3: return kPageUp;
    case KEY_NPAGE: case KEY_C3: return kPageDown;
    case KEY_IC: return kInsert;
    case KEY_DC: return kDelete;
    case KEY_BTAB: return kShiftTab;
    default: break;
  }
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(10))) {
    return static_cast<std::uint8_t>(kF1 + (code - KEY_F(1)));
  }
  if (code == static_cast<wint_t>(KEY_F(11))) return kF11;
  if (code == static_cast<wint_t>(KEY_F(12))) return kF12;
  return std::nullopt;
}

// A typed character as a key of ours.
std::optional<Key> KeyOfCharacter(wint_t character) {
  if (character == 127) return Key{kBackspace, 0};  // what most terminals send for Backspace
  if (character == 0) return std::nullopt;          // Ctrl+Space has no code of ours
  if (character < 128) return Key{static_cast<std::uint8_t>(character), 0};
  const auto code = base::CodeOfUnicode(static_cast<char32_t>(character));
  if (!code || *code == 0) return std::nullopt;
  return Key{*code, 0};
}

// ncursesw needs a UTF-8 character type; a run with no locale set gets the C one in UTF-8.
void UseUtf8Characters() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  const std::string_view name = chosen != nullptr ? chosen : "C";
  if (name == "C" || name == "POSIX") std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool Present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

class TerminalHost final : public Host {
 public:
  TerminalHost() { CatchEndSignals(); }
  ~TerminalHost() override { closeDisplay(); }

  bool openDisplay() noexcept override {
    if (screen_ != nullptr) return true;
    if (const auto why = WhyTerminalCannotShowTheScreen()) {
      std::fprintf(stderr, "zovavere-coder: this terminal cannot show the screen: %s\n", why->c_str());
      return false;
    }
    UseUtf8Characters();
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) return false;
    set_term(screen_);
    raw();  // Ctrl+C, Ctrl+Z, Ctrl+S and Ctrl+Q are keys of the program, not the terminal's
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMilliseconds);
    savedCursor_ = curs_set(0);
    setUpColours();
    defineKeys();
    werase(stdscr);
    wrefresh(stdscr);
    shownValid_ = false;
    pending_ = false;
    lastFrame_ = now() - kFrameMicroseconds;
    return true;
  }

  void closeDisplay() noexcept override {
    if (screen_ == nullptr) return;
    if (savedCursor_ != ERR) curs_set(savedCursor_);
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    keys_.clear();
    pending_ = false;
    heldResult_ = ERR;
  }

  void present(const Picture& picture, bool waiting) noexcept override {
    picture_ = &picture;
    if (screen_ == nullptr) return;
    if (!waiting && now() - lastFrame_ < kFrameMicroseconds) {
      pending_ = true;
      return;
    }
    draw();
  }

  std::int64_t now() noexcept override { return MicrosecondsSinceStart(); }
  TimeOfDay timeOfDay() noexcept override { return TimeOfDayAt(std::chrono::system_clock::now()); }

  void pumpEvents(EventSink& sink) noexcept override { deliverEvents(sink); }

  void waitUntil(std::int64_t deadline, EventSink& sink) noexcept override {
    if (deliverEvents(sink)) return;
    for (;;) {
      const std::int64_t time = now();
      if (pending_ && time >= lastFrame_ + kFrameMicroseconds) draw();
      if (time >= deadline) return;
      std::int64_t wake = deadline;
      if (pending_ && lastFrame_ + kFrameMicroseconds < wake) wake = lastFrame_ + kFrameMicroseconds;
      sleepFor(wake - time);
      if (deliverEvents(sink)) return;
    }
  }

  void beep() noexcept override {
    if (screen_ != nullptr) {
      ::beep();
    } else {
      WriteAll(STDOUT_FILENO, "\a");
    }
  }

  bool consoleRedirected() const noexcept override { return false; }
  void programEnded(const EndReport& end) noexcept override { Host::programEnded(end); }
  void writeConsole(std::string_view text) noexcept override { WriteAll(STDOUT_FILENO, text); }

 private:
  // What one terminal cell shows.
  struct Shown {
    enum class Look : std::uint8_t { plain, reverse, underlined };
    char32_t character = U' ';
    std::uint8_t colour = 0;
    Look look = Look::plain;
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  void setUpColours() {
    sixteen_ = false;
    colours_ = false;
    if (std::getenv("NO_COLOR") != nullptr) return;  // the user wants none; bright ones stay bold
    colours_ = has_colors() && start_color() == OK && COLOR_PAIRS > limits::kColours;
    if (!colours_) return;
    sixteen_ = COLORS >= 16;
    for (int colour = 0; colour < limits::kColours; ++colour) {
      short foreground = kTerminalColour[colour % 8];
      if (sixteen_ && colour >= 8) foreground = static_cast<short>(foreground + 8);
      init_pair(static_cast<short>(colour + 1), foreground, COLOR_BLACK);
    }
    wbkgdset(stdscr, COLOR_PAIR(1) | ' ');
  }

  // The modified and Alt keys get ncurses key codes, found again in keys_ when read.
  void defineKeys() {
    keys_.clear();
    int nextCode = kOwnKeyCodes;
    for (const ModifiedKey& modified : kModifiedKeys) {
      const char* sequence = tigetstr(modified.capability);
      if (!Present(sequence)) sequence = modified.xtermSequence;
      int code = key_defined(sequence);
      if (code == 0 && define_key(sequence, nextCode) == OK) code = nextCode++;
      if (code > 0) keys_[code] = Key{0, modified.scan};
    }
    // Alt with a letter or digit arrives as Esc and the character within the escape delay.
    // Esc O begins the terminal's own sequences, so Alt+Shift+O stays Esc and O.
    constexpr std::string_view kAltCharacters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const char c : kAltCharacters) {
      const char sequence[] = {'\033', c, '\0'};
      if (key_defined(sequence) == 0 && define_key(sequence, nextCode) == OK) {
        keys_[nextCode++] = Key{0, AltScan(c)};
      }
    }
  }

  std::optional<Key> keyOfCode(wint_t code) const {
    if (const auto found = keys_.find(static_cast<int>(code)); found != keys_.end()) return found->second;
    if (code == KEY_BACKSPACE) return Key{kBackspace, 0};
    if (code == KEY_ENTER) return Key{kEnter, 0};
    if (const auto scan = ScanOfKeyCode(code)) return Key{0, *scan};
    return std::nullopt;
  }

  // Hands over what has happened; true when anything was delivered.
  bool deliverEvents(EventSink& sink) {
    bool delivered = false;
    if (const int signalNumber = PendingEndSignal()) {
      sink.quit(128 + signalNumber);
      delivered = true;
    }
    if (inputGone_ && !inputEndReported_) {
      sink.inputEnded();
      inputEndReported_ = true;
      delivered = true;
    }
    if (screen_ == nullptr) return delivered;
    wint_t character = 0;
    for (int result; (result = readInput(character)) != ERR;) {
      if (result == KEY_CODE_YES && character == KEY_RESIZE) {
        resized();
        continue;
      }
      sink.keyDown();
      delivered = true;
      if (result == OK && character == kEscape) {
        if (const auto sequence = sequenceAfterEscape()) {
          if (const auto key = KeyOfSequence(*sequence)) sink.keyTyped(*key);
          continue;
        }
      }
      const auto key = result == KEY_CODE_YES ? keyOfCode(character) : KeyOfCharacter(character);
      if (key) sink.keyTyped(*key);
    }
    return delivered;
  }

  // The next input, what was read ahead first: OK with a character, KEY_CODE_YES with a key
  // code, or ERR when there is none.
  int readInput(wint_t& character) {
    if (heldResult_ != ERR) {
      character = held_;
      const int result = heldResult_;
      heldResult_ = ERR;
      return result;
    }
    return wget_wch(stdscr, &character);
  }
  void hold(int result, wint_t character) {
    heldResult_ = result;
    held_ = character;
  }

  // An Esc was read that begins no sequence of the terminal's entry. When more came with it
  // (ncurses gives back what followed within the escape delay), that is the rest of a
  // sequence, read to its end and returned (from its first character after the Esc), for the
  // sequences that xterm, VT220, rxvt and the Linux console send whatever TERM says; Alt with
  // a key that means nothing here gives a sequence of no key. Nothing for the Esc key alone.
  std::optional<std::string> sequenceAfterEscape() {
    wint_t next = 0;
    const int result = readInput(next);
    if (result == ERR) return std::nullopt;
    if (result == KEY_CODE_YES || next == kEscape) {
      hold(result, next);  // Esc, then another key
      return std::nullopt;
    }
    std::string sequence(1, static_cast<char>(next));
    if (next == '[' || next == 'O') {
      // The rest may still be on its way: each byte gets the escape delay.
      wtimeout(stdscr, kEscapeDelayMilliseconds);
      if (next == 'O') {
        readFinalCharacter(sequence);
      } else {
        readControlSequenceRest(sequence);
      }
      nodelay(stdscr, TRUE);
    }
    return sequence;
  }

  // After ESC [: parameters and intermediates up to the final character (ESC [ [ and one
  // character on the Linux console). Anything else ends it and is kept as input.
  void readControlSequenceRest(std::string& sequence) {
    for (bool first = true;; first = false) {
      wint_t next = 0;
      const int result = readInput(next);
      if (result == ERR) return;
      if (result == KEY_CODE_YES || next < 0x20 || next > 0x7E) {
        hold(result, next);
        return;
      }
      sequence += static_cast<char>(next);
      if (next >= 0x40) {
        if (first && next == '[') readFinalCharacter(sequence);
        return;
      }
    }
  }
  void readFinalCharacter(std::string& sequence) {
    wint_t next = 0;
    const int result = readInput(next);
    if (result == KEY_CODE_YES || (result == OK && (next < 0x20 || next > 0x7E))) {
      hold(result, next);
    } else if (result == OK) {
      sequence += static_cast<char>(next);
    }
  }

  // Sleeps for the time given or until a key or a signal comes.
  void sleepFor(std::int64_t microseconds) {
    const bool watchInput = screen_ != nullptr && !inputGone_;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const timespec timeout{static_cast<std::time_t>(microseconds / 1000000),
                           static_cast<long>(microseconds % 1000000 * 1000)};
    const int ready = ppoll(watchInput ? &input : nullptr, watchInput ? 1 : 0, &timeout, nullptr);
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) inputGone_ = true;
  }

  bool tooSmall() const { return LINES < limits::kRows || COLS < limits::kColumns; }

  void resized() {
    shownValid_ = false;
    tooSmallShown_ = false;
    wclear(stdscr);
    if (picture_ != nullptr) {
      draw();
    } else {
      wrefresh(stdscr);
    }
  }

  void draw() {
    pending_ = false;
    lastFrame_ = now();
    if (tooSmall()) {
      if (!tooSmallShown_) {
        werase(stdscr);
        mvwaddnstr(stdscr, 0, 0, kTooSmall, COLS);
        wrefresh(stdscr);
        tooSmallShown_ = true;
        shownValid_ = false;
      }
      return;
    }
    if (tooSmallShown_) {
      werase(stdscr);
      tooSmallShown_ = false;
    }
    if (shownValid_ && picture_->version() == shownVersion_) return;
    for (int row = 1; row <= limits::kRows; ++row) {
      for (int column = 1; column <= limits::kColumns; ++column) {
        const Shown cell = shownOf(row, column);
        Shown& before = shown_[(row - 1) * limits::kColumns + column - 1];
        if (shownValid_ && cell == before) continue;
        before = cell;
        put(row, column, cell);
      }
    }
    shownValid_ = true;
    shownVersion_ = picture_->version();
    wrefresh(stdscr);
  }

  Shown shownOf(int row, int column) const {
    const Cell cell = picture_->cell(row, column);
    switch (cell.kind) {
      case Cell::Kind::blank:
        return {};
      case Cell::Kind::glyph:
        return {base::UnicodeOfCode(cell.code), cell.colour};
      case Cell::Kind::drawn:
        if (const auto marked = terminal::MarkedGlyphOf(*picture_, row, column)) {
          return {base::UnicodeOfCode(marked->code), marked->colour,
                  marked->fullBlock ? Shown::Look::reverse : Shown::Look::underlined};
        }
        return {terminal::BraillePattern(*picture_, row, column), cell.colour};
    }
    return {};
  }

  void put(int row, int column, const Shown& cell) {
    const wchar_t text[2] = {static_cast<wchar_t>(cell.character), L'\0'};
    attr_t attributes = A_NORMAL;
    if (!sixteen_ && cell.colour >= 8) attributes |= A_BOLD;
    if (cell.look == Shown::Look::reverse) attributes |= A_REVERSE;
    if (cell.look == Shown::Look::underlined) attributes |= A_UNDERLINE;
    const short pair = colours_ ? static_cast<short>(cell.colour + 1) : 0;
    cchar_t shown;
    setcchar(&shown, text, attributes, pair, nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &shown);  // the last cell reports an error; it is drawn
  }

  SCREEN* screen_ = nullptr;
  int savedCursor_ = ERR;
  bool colours_ = false;
  bool sixteen_ = false;
  std::unordered_map<int, Key> keys_;
  const Picture* picture_ = nullptr;
  std::array<Shown, limits::kRows * limits::kColumns> shown_{};
  bool shownValid_ = false;
  std::uint64_t shownVersion_ = 0;
  bool tooSmallShown_ = false;
  bool pending_ = false;
  std::int64_t lastFrame_ = 0;
  int heldResult_ = ERR;
  wint_t held_ = 0;
  bool inputGone_ = false;
  bool inputEndReported_ = false;
};

std::optional<std::string> WhyTerminalCannotShowTheScreen() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return std::string("TERM is not set");
  const std::string named = std::string("TERM=") + type;
  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    return status == -1 ? std::string("no terminfo database was found for ") + named
                        : named + " has no terminfo entry";
  }
  const bool placesTheCursor = Present(tigetstr("cup")) && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  del_curterm(cur_term);
  if (!placesTheCursor) return named + " cannot place the cursor";
  return std::nullopt;
}

bool TerminalCannotShowTheScreen(char* reason, std::size_t size) noexcept {
  if (size > 0) reason[0] = '\0';
  try {
    const auto why = WhyTerminalCannotShowTheScreen();
    if (size > 0) {
      const std::size_t length = why ? std::min(why->size(), size - 1) : 0;
      if (length > 0) std::memcpy(reason, why->data(), length);
      reason[length] = '\0';
    }
    return why.has_value();
  } catch (...) {
    return true;  // no memory for the reason: not a terminal to start on
  }
}

Host* MakeTerminalHost() noexcept {
  try {
    return new TerminalHost();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace
}  // namespace host

extern "C" __attribute__((visibility("default"))) const host::ModuleTable zovavere_host_module = {
    host::kModuleInterface, version::kNumber, "terminal", host::TerminalCannotShowTheScreen, host::MakeTerminalHost};
