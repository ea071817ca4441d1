// The text screen: an 80 x 30 grid of 8 x 16 cells on the graphics screen, a cursor and a
// current colour. Rows 1-29 scroll; row 30 does not.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/code_runs.h"
#include "base/limits.h"
#include "services/numbers.h"
#include "services/runtime_error.h"
#include "services/text.h"

namespace services {

// Clears every row and drawing to black; the cursor goes to row 1, column 1. Keeps the colour.
void ClearScreen();
// Sets the colour of the characters written from now on (0-15, else error 5).
void SetColour(int colour, const Where& where = Where::current());
// Moves the cursor (row 1-30, row 30 only while the function-key line is off; column 1-80).
void PlaceCursor(int row, int column, const Where& where = Where::current());
// Writes the text at the cursor; the cursor stays just after it. A text that does not fit on
// what is left of the row starts on the next row, unless the cursor is in column 1.
void PrintText(std::string_view text);
// As PrintText, then a line end.
void PrintLine(std::string_view text);
// As PrintText (or PrintNumber) of each piece but the last and PrintLine (or PrintNumberLine)
// of the last, the row-fit rule applying to each piece on its own: a progress line of a long
// operation, shown at little cost. Each piece is a text or a number.
template <typename... Pieces>
void PrintLinePieces(const Pieces&... pieces);

namespace screen {

// No code below 32: every code of the text is shown as its glyph.
inline bool OnlyGlyphs(std::string_view text) { return !base::AnyCodeBelow(text, 32); }

// The pieces of a line put together, as long as they all fit on what is left of the row; the
// numbers' texts are written straight into it, which has room for one past the row's end.
// Whether it holds only glyphs is known from the texts (a number's text is all glyphs), so
// that the line just written is not read back before it is shown.
class JoinedLine {
 public:
  JoinedLine();
  void add(std::string_view text) {
    append(text);
    onlyGlyphs_ = onlyGlyphs_ && OnlyGlyphs(text);
  }
  void add(number x) {
    if (length_ > room_) return;
    length_ = static_cast<std::size_t>(WritePrintedNumber(x, codes_ + length_) - codes_);
  }
  void add(const CountedNumber& x) { append(x.printed()); }
  // It fits and holds only glyphs.
  bool printable() const { return length_ <= room_ && onlyGlyphs_; }
  std::string_view text() const { return {codes_, length_}; }

 private:
  void append(std::string_view text) {
    if (length_ + text.size() > room_) {
      length_ = room_ + 1;
      return;
    }
    base::CopyCodes(codes_ + length_, text);
    length_ += text.size();
  }

  char codes_[limits::kColumns + kLongestNumberText + 1];
  std::size_t length_ = 0;
  std::size_t room_;
  bool onlyGlyphs_ = true;
};

// Prints a line of glyphs that fits on what is left of the row.
void PrintJoinedLine(std::string_view text);

inline void PrintPiece(std::string_view text, bool last) { last ? PrintLine(text) : PrintText(text); }
inline void PrintPiece(number x, bool last) { last ? PrintNumberLine(x) : PrintNumber(x); }
inline void PrintPiece(const CountedNumber& x, bool last) { PrintPiece(x.value(), last); }

}  // namespace screen

template <typename... Pieces>
void PrintLinePieces(const Pieces&... pieces) {
  // When the pieces are all glyphs and fit together on what is left of the row, none of them
  // starts a new row and none wraps: they are drawn and transcribed as one text.
  screen::JoinedLine line;
  (line.add(pieces), ...);
  if (line.printable()) return screen::PrintJoinedLine(line.text());
  if constexpr (sizeof...(pieces) == 0) {
    PrintLine("");
  } else {
    std::size_t left = sizeof...(pieces);
    (screen::PrintPiece(pieces, --left == 0), ...);
  }
}

namespace screen {

int CursorRow();
int CursorColumn();  // 81 is the hanging column after a character in column 80
int CurrentColour();
void SetCursor(int row, int column);

// Writes the characters one by one without the row-fit rule (prompts, the report, "*Break*").
void WriteChars(std::string_view text);
// One character as printing handles it: a glyph, or a control code's effect.
void WriteChar(std::uint8_t code);
// Glyphs at the cursor, wrapping at column 80 as WriteGlyph does; not transcribed.
void WriteGlyphs(std::string_view codes);
// A glyph at the cursor (leaving the hanging column first), the cursor one column right.
// `transcribe` is false for the line editor's drawing of an answer being typed.
void WriteGlyph(std::uint8_t code, bool transcribe = true);
// The cursor to column 1 of the next row, scrolling the text area from rows 29 and 30.
void LineEnd(bool transcribe = true);

// The function-key line on row 30 (switched by Ctrl+T in the line editor).
bool FunctionKeyLineOn();
void SetFunctionKeyLine(bool on);

// The state a mode switch leaves: cursor at row 1, column 1, colour 15, function keys off.
void ResetForNewMode();

}  // namespace screen
}  // namespace services
