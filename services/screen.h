// The text screen: an 80 x 30 grid of 8 x 16 cells on the graphics screen, a cursor and a
// current colour. Rows 1-29 scroll; row 30 does not.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/code_runs.h"
#include "base/limits.h"
#include "services/number_text.h"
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
// what is left of the row starts on the next row, unless the cursor is in column 1. The print
// calls below do nothing on a host that keeps no screen (the batch).
void PrintText(std::string_view text);
// As PrintText, then a line end.
void PrintLine(std::string_view text);
// The number's text and one blank, printed as one text (the row-fit rule applies to both).
void PrintNumber(number x);
// As PrintNumber, then a line end.
void PrintNumberLine(number x);
// The fixed texts of a progress line: the one before the count and the one between the count
// and the value. Each form made is told apart from every other by its identity (a copy keeps
// it), so that a line of the same form as the last one printed is known without comparing texts.
class ProgressForm {
 public:
  ProgressForm(std::string_view before, std::string_view between);
  std::string_view before() const { return before_; }
  std::string_view between() const { return between_; }
  std::uint64_t identity() const { return identity_; }

 private:
  Text before_;
  Text between_;
  std::uint64_t identity_;
};
// The progress line of a long operation ("Line 12 difference = 7"), shown at little cost: as
// PrintText(form.before()), PrintNumber(counted.value()), PrintText(form.between()),
// PrintNumberLine(value), the row-fit rule applying to each piece on its own.
void PrintProgressLine(const ProgressForm& form, const CountedNumber& counted, number value);

namespace screen {

// No code below 32: every code of the text is shown as its glyph.
inline bool OnlyGlyphs(std::string_view text) { return !base::AnyCodeBelow(text, 32); }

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
