// The contract between the program and the platform it runs on: what every host (window,
// terminal, stream, batch, web, test) must do. A host turns its platform's events into keys and
// ticks, shows the picture it is given and hears how the program ended; it knows nothing of
// menus, answers or files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace host {

// A key as the keyboard buffer holds it: a character code, or code 0 and a PC scan code.
struct Key {
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// What a text cell shows, derived from the pixels (see host/terminal/cell_glyphs.h).
struct Cell {
  enum class Kind : std::uint8_t { blank, glyph, drawn };
  Kind kind = Kind::blank;
  std::uint8_t code = 0;    // the character, for a glyph cell
  std::uint8_t colour = 0;  // the glyph's colour, or that of the first non-black pixel
};

// The screen the program shows, kept above the hosts.
class Picture {
 public:
  virtual ~Picture() = default;
  // 640 palette indices (0-15) of pixel row y, 0-479.
  virtual const std::uint8_t* pixelRow(int y) const = 0;
  // The cell at row 1-30, column 1-80.
  virtual Cell cell(int row, int column) const = 0;
  // Changes whenever any pixel may have changed.
  virtual std::uint64_t version() const = 0;
  // Changes whenever a pixel of the text row 1-30 (16 pixel rows) may have changed: a host
  // that keeps the last picture shown converts only the rows whose version moved.
  virtual std::uint64_t rowVersion(int row) const = 0;
};

// Where a host delivers what happens on its platform, while it pumps its events.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // A key for the keyboard buffer.
  virtual void keyTyped(Key key) = 0;
  // Any key going down, Shift, Ctrl or Alt alone included (ends a timed pause).
  virtual void keyDown() = 0;
  // Ctrl+Break (or the host's own break key); never enters the buffer.
  virtual void breakKey() = 0;
  // The user closed the window or a signal came: end without the prompt, with this status.
  virtual void quit(int exitStatus) = 0;
  // No key will ever come again (the end of standard input).
  virtual void inputEnded() = 0;
};

// How the program ended, handed to the host once the display is given back.
struct EndReport {
  enum class Kind : std::uint8_t { normal, runtimeError, breakKey, quit };
  Kind kind = Kind::normal;
  // What a failed end reports: the report line of a run-time error ("Overflow in module ...
  // at address BBBB:OOOO"), "*Break*" for a break; empty for the other ends.
  std::string_view report;
  int exitStatus = 0;  // what the program returns
};

// The line on standard error that tells how the program ended: "zovavere-coder: ", the report
// and a line feed for a failed end; empty for the other ends.
std::string ErrorLineOf(const EndReport& end);

struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Switches to the 640 x 480, 16-colour screen; false when the host cannot provide it.
  virtual bool openDisplay() = 0;
  // Gives the display back as it was before openDisplay.
  virtual void closeDisplay() = 0;
  // Shows the picture. `waiting` is true when the program is about to wait: show it now.
  // Otherwise the host may skip it to keep to its frame rate.
  virtual void present(const Picture& picture, bool waiting) = 0;

  // Monotonic time in microseconds (virtual in the stream and test hosts).
  virtual std::int64_t now() = 0;
  // The time of day of the host's clock.
  virtual TimeOfDay timeOfDay() = 0;

  // Delivers every event that has happened, without waiting.
  virtual void pumpEvents(EventSink& sink) = 0;
  // Sleeps until `deadline` (of now()) or until an event was delivered, whichever comes first.
  virtual void waitUntil(std::int64_t deadline, EventSink& sink) = 0;
  // The program needs a key and none is waiting; a host whose keys come on demand delivers
  // one now (or inputEnded). Others do nothing: their keys come as events.
  virtual void needKey(EventSink& sink) { (void)sink; }
  // True when keys arrive only through needKey, never during a pause.
  virtual bool keysOnDemand() const { return false; }

  // A short warning tone.
  virtual void beep() = 0;

  // False for a host whose present does nothing, asked once when it is attached: the screen is
  // then not handed to it after every print.
  virtual bool showsPictures() const { return true; }

  // False for a host that never shows the screen nor keeps a transcript of it, asked once when
  // it is attached: the program's printing is then skipped, not drawn into a grid nobody sees.
  virtual bool keepsScreen() const { return true; }

  // True when keyboard input or screen output is not the console (no "Hit any key" prompt).
  virtual bool consoleRedirected() const = 0;
  // The transcript of what is printed: character codes shown as glyphs, and a line end.
  virtual void transcribeText(std::string_view codes) { (void)codes; }
  virtual void transcribeLineEnd() {}
  // Both for a whole line of glyphs, in one call.
  virtual void transcribeLine(std::string_view codes) {
    transcribeText(codes);
    transcribeLineEnd();
  }
  // As transcribeLine, for codes known to be 32-126 only: their UTF-8 forms are themselves.
  virtual void transcribePlainLine(std::string_view codes) { transcribeLine(codes); }
  // Text for the console when there is no display (UTF-8).
  virtual void writeConsole(std::string_view text) = 0;
  // The program has ended and the display is given back; called once, last. By default a
  // failed end is told on standard error (ErrorLineOf), where the screen that said so is gone.
  virtual void programEnded(const EndReport& end) {
    const std::string line = ErrorLineOf(end);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
};

}  // namespace host
