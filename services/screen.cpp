// Printing on the text grid: the row-fit rule, the hanging column, line ends, scrolling and
// the control codes that move the cursor or clear the screen.
#include "services/screen.h"

#include <array>
#include <cstring>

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

// The last progress line put together, kept: the next one has the same form and a count one
// on, so its text up to the value is the last one with the count's last digits rewritten (or,
// from 10^7 on, the same), and only the value's text is written anew. It is put together from
// its pieces when the form is another or the count's text is neither of those. Whether it holds
// only glyphs, and only plain ASCII, is known from its pieces (a number's text is both), so
// that the line is not read back before it is shown.
class ProgressLine {
 public:
  std::string_view text(const ProgressForm& form, const CountedNumber& counted, number value) {
    if (!(form.identity() == identity_ && countOne(counted))) [[unlikely]] build(form, counted);
    if (!fits_) return {};
    length_ = static_cast<std::size_t>(writeValue(value, codes_ + valueStart_) - codes_);
    return {codes_, length_};
  }
  // It fits on what is left of the row from the column and holds only glyphs.
  bool printable(int column) const {
    return glyphsFit_ && length_ <= static_cast<std::size_t>(limits::kHangingColumn - column);
  }
  bool plainAscii() const { return plainAscii_; }

 private:
  // The printed texts of the whole numbers a line's value usually is (0-127), made once.
  struct SmallValue {
    char codes[8];  // room for " 127 " and more, so that one fixed copy writes any of them
    std::size_t length;
  };
  static constexpr std::uint32_t kSmallValues = 128;
  static const std::array<SmallValue, kSmallValues> kSmallValueTexts;

  // WritePrintedNumber(value, out), from the table when the value is a small whole number.
  static char* writeValue(number value, char* out) {
    const auto whole = static_cast<std::int32_t>(value);  // any value beyond is told apart below
    if (static_cast<std::uint32_t>(whole) >= kSmallValues || static_cast<number>(whole) != value) [[unlikely]] {
      return WritePrintedNumber(value, out);
    }
    const SmallValue& text = kSmallValueTexts[whole];
    std::memcpy(out, text.codes, sizeof text.codes);
    return out + text.length;
  }

  // The count one on from the kept one (or the same), its last digits rewritten in place; or
  // any count whose text is the kept one's (from 10^7 on the text changes once in ten counts).
  bool countOne(const CountedNumber& counted) {
    const number next = counted.value();
    if (next == counted_) return true;
    const std::size_t lastDigit = countStart_ + countLength_ - 2;  // before the blank that ends the count
    if (countKept_ && next == counted_ + 1 && next < 1e7f && AddOneToDigits(codes_ + lastDigit)) {
      counted_ = next;
      return true;
    }
    if (next < 1e7f) [[unlikely]] return false;
    const std::string_view text = counted.printed();
    if (text.size() != countLength_ || !base::SameCodes(codes_ + countStart_, text)) return false;
    counted_ = next;
    return true;
  }
  // Apart from the line's usual way, which then keeps its registers to itself.
  [[gnu::noinline]] void build(const ProgressForm& form, const CountedNumber& counted) {
    const std::string_view before = form.before();
    const std::string_view between = form.between();
    identity_ = 0;  // none until the line is built
    countKept_ = false;
    glyphsFit_ = false;
    fits_ = before.size() + between.size() <= static_cast<std::size_t>(limits::kColumns);
    if (!fits_) return;
    glyphsFit_ = screen::OnlyGlyphs(before) && screen::OnlyGlyphs(between);
    plainAscii_ = !base::AnyCodeOutside(before, 32, 126) && !base::AnyCodeOutside(between, 32, 126);
    const std::string_view countText = counted.printed();
    base::CopyCodes(codes_, before);
    base::CopyCodes(codes_ + before.size(), countText);
    base::CopyCodes(codes_ + before.size() + countText.size(), between);
    countStart_ = before.size();
    countLength_ = countText.size();
    valueStart_ = before.size() + countText.size() + between.size();
    counted_ = counted.value();
    identity_ = form.identity();
    // A whole count below 10^7 is written as a blank, its digits and a blank.
    countKept_ = counted_ >= 0 && counted_ < 1e7f && static_cast<number>(static_cast<std::uint32_t>(counted_)) == counted_;
  }

  char codes_[limits::kColumns + 2 * (kLongestNumberText + 1)];
  std::size_t length_ = 0;
  std::uint64_t identity_ = 0;  // the form's
  std::size_t countStart_ = 0;
  std::size_t countLength_ = 0;
  std::size_t valueStart_ = 0;  // just after the between piece
  number counted_ = 0;
  bool countKept_ = false;  // the count is whole and below 10^7: its text is its digits
  bool fits_ = false;       // the pieces can fit a row together (else the text is empty)
  bool glyphsFit_ = false;  // they fit and hold only glyphs
  bool plainAscii_ = false;
};
const std::array<ProgressLine::SmallValue, ProgressLine::kSmallValues> ProgressLine::kSmallValueTexts = [] {
  std::array<SmallValue, kSmallValues> texts{};
  for (std::uint32_t whole = 0; whole < kSmallValues; ++whole) {
    char text[kLongestNumberText + 1];
    const auto length = static_cast<std::size_t>(WritePrintedNumber(static_cast<number>(whole), text) - text);
    std::memcpy(texts[whole].codes, text, length);
    texts[whole].length = length;
  }
  return texts;
}();
ProgressLine progressLine;

// A line of glyphs that fits on what is left of the row, drawn and transcribed as one text.
void PrintJoinedLine(std::string_view text, bool plainAscii) {
  display::DrawGlyphs(state.row, state.column, text, static_cast<std::uint8_t>(state.colour));
  if (plainAscii) {
    Platform().transcribePlainLine(text);
  } else {
    Platform().transcribeLine(text);
  }
  screen::LineEnd(false);
  RefreshDisplay();
}

// The pieces of a progress line printed one by one.
[[gnu::noinline]] void PrintPieces(const ProgressForm& form, const CountedNumber& counted, number value) {
  PrintText(form.before());
  PrintText(counted.printed());
  PrintText(form.between());
  PrintNumberLine(value);
}

// The identity of the last form made; 0 is none's.
std::uint64_t lastFormIdentity = 0;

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

ProgressForm::ProgressForm(std::string_view before, std::string_view between)
    : before_(before), between_(between), identity_(++lastFormIdentity) {}

void PrintProgressLine(const ProgressForm& form, const CountedNumber& counted, number value) {
  if (!ScreenKept()) return;
  // When the pieces are all glyphs and fit together on what is left of the row, none of them
  // starts a new row and none wraps: they are drawn and transcribed as one text.
  const std::string_view line = progressLine.text(form, counted, value);
  if (progressLine.printable(state.column)) return PrintJoinedLine(line, progressLine.plainAscii());
  PrintPieces(form, counted, value);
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
