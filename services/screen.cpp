// Printing on the text grid: the row-fit rule, the hanging column, line ends, scrolling and
// the control codes that move the cursor or clear the screen.
#include "services/screen.h"

#include "base/limits.h"
#include "base/code_runs.h"
#include "services/display.h"
#include "services/number_text.h"
#include "services/platform.h"

namespace services {
namespace {

struct ScreenState {
  int row = 1;
  int column = 1;
  int colour = 15;
  bool functionKeyLine = false;
};
ScreenState state;

constexpr int kLastTextRow = limits::kTextAreaRows;

// A host that shows no screen and keeps no transcript is printed nothing.
bool ScreenKept() { return Platform().keepsScreen(); }

void WriteTabBlanks() {
  do {
    screen::WriteGlyph(' ');
  } while (state.column != limits::kHangingColumn && (state.column - 1) % 8 != 0);
}

void Print(std::string_view text, bool lineEnd) {
  const int room = limits::kHangingColumn - state.column;
  if (static_cast<int>(text.size()) > room && state.column != 1) screen::LineEnd();
  screen::WriteChars(text);
  if (lineEnd) screen::LineEnd();
  RefreshDisplay();
}

}  // namespace

void ClearScreen() {
  display::Clear();
  state.row = 1;
  state.column = 1;
}

void SetColour(int colour, const Where& where) {
  if (colour < 0 || colour >= limits::kColours) RaiseRuntimeError(5, where);
  state.colour = colour;
}

void PlaceCursor(int row, int column, const Where& where) {
  const int lastRow = state.functionKeyLine ? limits::kRows - 1 : limits::kRows;
  if (row < 1 || row > lastRow || column < 1 || column > limits::kColumns) RaiseRuntimeError(5, where);
  state.row = row;
  state.column = column;
}

namespace {

// The pieces of a progress line put together, as long as they all fit on what is left of the
// row; the numbers' texts are written straight into it, which has room for one past the row's
// end. Whether it holds only glyphs is known from the texts (a number's text is all glyphs), so
// that the line just written is not read back before it is shown.
class JoinedLine {
 public:
  JoinedLine() : room_(static_cast<std::size_t>(limits::kHangingColumn - state.column)) {}
  void add(std::string_view text) {
    append(text);
    onlyGlyphs_ = onlyGlyphs_ && screen::OnlyGlyphs(text);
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

// A line of glyphs that fits on what is left of the row, drawn and transcribed as one text.
void PrintJoinedLine(std::string_view text) {
  display::DrawGlyphs(state.row, state.column, text, static_cast<std::uint8_t>(state.colour));
  Platform().transcribeLine(text);
  screen::LineEnd(false);
  RefreshDisplay();
}

}  // namespace

void PrintText(std::string_view text) {
  if (ScreenKept()) Print(text, false);
}

void PrintLine(std::string_view text) {
  if (ScreenKept()) Print(text, true);
}

void PrintNumber(number x) {
  if (ScreenKept()) PrintText(PrintedNumber(x));
}

void PrintNumberLine(number x) {
  if (ScreenKept()) PrintLine(PrintedNumber(x));
}

void PrintProgressLine(std::string_view before, const CountedNumber& counted, std::string_view between,
                       number value) {
  if (!ScreenKept()) return;
  // When the pieces are all glyphs and fit together on what is left of the row, none of them
  // starts a new row and none wraps: they are drawn and transcribed as one text.
  JoinedLine line;
  line.add(before);
  line.add(counted);
  line.add(between);
  line.add(value);
  if (line.printable()) return PrintJoinedLine(line.text());
  PrintText(before);
  PrintText(counted.printed());
  PrintText(between);
  PrintNumberLine(value);
}

namespace screen {

int CursorRow() { return state.row; }
int CursorColumn() { return state.column; }
int CurrentColour() { return state.colour; }
void SetCursor(int row, int column) {
  state.row = row;
  state.column = column;
}

namespace {

// Whether printing a code does something other than show its glyph.
struct Effects {
  bool of[256] = {};
  constexpr Effects() {
    for (const int code : {7, 9, 10, 11, 12, 13, 28, 29, 30, 31}) of[code] = true;
  }
};
constexpr Effects kEffects;

bool HasEffect(std::uint8_t code) { return kEffects.of[code]; }

}  // namespace

void WriteChars(std::string_view text) {
  // Runs of glyphs are drawn and transcribed in one piece; control codes one by one.
  if (OnlyGlyphs(text)) {
    WriteGlyphs(text);
    Platform().transcribeText(text);
    return;
  }
  while (!text.empty()) {
    std::size_t glyphs = 0;
    while (glyphs < text.size() && !HasEffect(static_cast<std::uint8_t>(text[glyphs]))) ++glyphs;
    if (glyphs == 0) {
      WriteChar(static_cast<std::uint8_t>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    WriteGlyphs(text.substr(0, glyphs));
    Platform().transcribeText(text.substr(0, glyphs));
    text.remove_prefix(glyphs);
  }
}

void WriteChar(std::uint8_t code) {
  switch (code) {
    case 7:
      Platform().beep();
      break;
    case 9:
      WriteTabBlanks();
      break;
    case 10:
    case 13:
      LineEnd();
      break;
    case 11:
      state.row = 1;
      state.column = 1;
      break;
    case 12:
      ClearScreen();
      break;
    case 28:
      if (state.column < limits::kColumns) {
        ++state.column;
      } else if (state.row < kLastTextRow) {
        ++state.row;
        state.column = 1;
      }
      break;
    case 29:
      if (state.column > limits::kColumns) {
        state.column = limits::kColumns;
      } else if (state.column > 1) {
        --state.column;
      } else if (state.row > 1 && state.row < limits::kRows) {
        --state.row;
        state.column = limits::kColumns;
      }
      break;
    case 30:
      if (state.row >= 2 && state.row <= kLastTextRow) --state.row;
      break;
    case 31:
      if (state.row <= kLastTextRow - 1) ++state.row;
      break;
    default:
      WriteGlyph(code);
  }
}

void WriteGlyphs(std::string_view codes) {
  while (!codes.empty()) {
    if (state.column == limits::kHangingColumn) LineEnd(false);
    const std::size_t room = static_cast<std::size_t>(limits::kHangingColumn - state.column);
    const std::string_view piece = codes.substr(0, room);
    display::DrawGlyphs(state.row, state.column, piece, static_cast<std::uint8_t>(state.colour));
    state.column += static_cast<int>(piece.size());
    codes.remove_prefix(piece.size());
  }
}

void WriteGlyph(std::uint8_t code, bool transcribe) {
  if (state.column == limits::kHangingColumn) LineEnd(false);
  display::DrawGlyph(state.row, state.column, code, static_cast<std::uint8_t>(state.colour));
  ++state.column;
  if (transcribe) Platform().transcribeText(std::string_view(reinterpret_cast<const char*>(&code), 1));
}

void LineEnd(bool transcribe) {
  state.column = 1;
  if (state.row < kLastTextRow) {
    ++state.row;
  } else {
    display::ScrollTextArea();
    state.row = kLastTextRow;
  }
  if (transcribe) Platform().transcribeLineEnd();
}

bool FunctionKeyLineOn() { return state.functionKeyLine; }
void SetFunctionKeyLine(bool on) { state.functionKeyLine = on; }

void ResetForNewMode() { state = ScreenState{}; }

}  // namespace screen
}  // namespace services
