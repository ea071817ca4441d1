// The line editor: the keys of the editor table, the answer laid out on the grid as printed
// text would be (wrapping at column 80, scrolling from row 29), and the exclusive-or block mark.
#include "services/line_editor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/limits.h"
#include "base/scan_codes.h"
#include "services/display.h"
#include "services/keyboard.h"
#include "services/platform.h"
#include "services/screen.h"

namespace services::line_editor {
namespace {

using namespace host::scan;

constexpr std::uint8_t kOverwriteMark = 219;  // full block
constexpr std::uint8_t kInsertMark = 220;     // lower half block
constexpr int kTabWidth = 8;
constexpr int kFunctionKeyFieldWidth = 8;

struct CellPlace {
  int row = 1;
  int column = 1;
};

// Alt with a letter or a digit arrives as code 0 and that key's scan code.
bool IsAltKey(std::uint8_t scan) {
  return (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50) ||
         (scan >= 120 && scan <= 131);
}

// The control codes that are typed into the answer like any character.
bool IsTypedControlCode(std::uint8_t code) {
  switch (code) {
    case 1: case 4: case 15: case 16: case 17: case 19:
    case 22: case 23: case 24: case 25: case 26:
      return true;
    default:
      return false;
  }
}

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void Beep() { Platform().beep(); }

class LineEditor {
 public:
  enum class Outcome { editing, entered, broken };

  LineEditor()
      : start_{screen::CursorRow(), screen::CursorColumn()},
        colour_(static_cast<std::uint8_t>(screen::CurrentColour())) {
    cells_.push_back(start_.column <= limits::kColumns ? start_ : cellAfter(start_));
  }

  Text run() {
    showMark();
    for (;;) {
      const auto key = keyboard::WaitForKey();
      hideMark();
      const Outcome outcome = key ? handle(*key) : Outcome::broken;
      if (outcome == Outcome::entered) {
        finish();
        screen::LineEnd();
        return answer_;
      }
      if (outcome == Outcome::broken) {
        finish();
        BreakProgram();
      }
      showMark();
    }
  }

 private:
  Outcome handle(host::Key key) {
    const Text before = answer_;
    const Outcome outcome = key.code != 0 ? handleCharacterKey(key.code) : handleScanKey(key.scan);
    if (answer_ != before) redraw(before);
    return outcome;
  }

  Outcome handleCharacterKey(std::uint8_t code) {
    if (code >= 32 || IsTypedControlCode(code)) {
      type(code);
      return Outcome::editing;
    }
    switch (code) {
      case 13: return Outcome::entered;                  // Enter, Ctrl+M
      case 3: return Outcome::broken;                    // Ctrl+C
      case 8: backspace(); break;                        // Backspace, Ctrl+H
      case 11: position_ = 0; break;                     // Ctrl+K
      case 14: position_ = answer_.size(); break;        // Ctrl+N
      case 2: wordLeft(); break;                         // Ctrl+B
      case 6: wordRight(); break;                        // Ctrl+F
      case 5: answer_.erase(position_); break;           // Ctrl+E
      case 27: case 21: clear(); break;                  // Esc, Ctrl+U
      case 18: insert_ = !insert_; break;                // Ctrl+R
      case 9: tab(); break;                              // Tab, Ctrl+I
      case 20: toggleFunctionKeyLine(); break;           // Ctrl+T
      case 7: case 12: Beep(); break;                    // Ctrl+G, Ctrl+L
      default: break;                                    // Ctrl+J, 28-31: nothing
    }
    return Outcome::editing;
  }

  Outcome handleScanKey(std::uint8_t scan) {
    switch (scan) {
      case kHome: position_ = 0; break;
      case kEnd: position_ = answer_.size(); break;
      case kLeft: if (position_ > 0) --position_; break;
      case kRight: right(); break;
      case kDelete: if (position_ < answer_.size()) answer_.erase(position_, 1); break;
      case kInsert: insert_ = !insert_; break;
      case kCtrlLeft: wordLeft(); break;
      case kCtrlRight: wordRight(); break;
      case kCtrlEnd: answer_.erase(position_); break;
      case kUp: case kDown: case kPageUp: case kPageDown: case kShiftTab:
      case kCtrlHome: case kCtrlPageDown:
        Beep();
        break;
      default:
        if (IsAltKey(scan)) Beep();
        break;  // F1-F12, Ctrl+PgUp and the rest: nothing
    }
    return Outcome::editing;
  }

  // Types one character at the editing position; false (with a beep) when the answer is full.
  bool type(std::uint8_t code) {
    const char c = static_cast<char>(code);
    if (!insert_ && position_ < answer_.size()) {
      answer_[position_++] = c;
      return true;
    }
    if (answer_.size() >= static_cast<std::size_t>(limits::kMaxAnswerLength)) {
      Beep();
      return false;
    }
    answer_.insert(position_++, 1, c);
    return true;
  }

  void backspace() {
    if (position_ > 0) {
      answer_.erase(--position_, 1);
    } else if (!answer_.empty()) {
      answer_.erase(0, 1);
    }
  }

  void right() {
    if (position_ < answer_.size()) {
      ++position_;
    } else {
      type(' ');
    }
  }

  void tab() {
    do {
      if (!type(' ')) return;
    } while (position_ % kTabWidth != 0);
  }

  void clear() {
    answer_.clear();
    position_ = 0;
  }

  void wordLeft() {
    while (position_ > 0 && !IsWordCharacter(answer_[position_ - 1])) --position_;
    while (position_ > 0 && IsWordCharacter(answer_[position_ - 1])) --position_;
  }

  void wordRight() {
    while (position_ < answer_.size() && IsWordCharacter(answer_[position_])) ++position_;
    while (position_ < answer_.size() && !IsWordCharacter(answer_[position_])) ++position_;
  }

  // Row 30: the numbers of the function keys, each followed by its (empty) label.
  void toggleFunctionKeyLine() {
    const bool on = !screen::FunctionKeyLineOn();
    for (int column = 1; column <= limits::kColumns; ++column) {
      display::DrawGlyph(limits::kRows, column, ' ', colour_);
    }
    if (on) {
      for (int key = 1; key <= 10; ++key) {
        const Text label = std::to_string(key);
        for (std::size_t i = 0; i < label.size(); ++i) {
          display::DrawGlyph(limits::kRows, (key - 1) * kFunctionKeyFieldWidth + 1 + static_cast<int>(i),
                             static_cast<std::uint8_t>(label[i]), colour_);
        }
      }
    }
    screen::SetFunctionKeyLine(on);
    redrawAll();
  }

  // The cell a line end leads to from a cell in column 80 (or the hanging column), scrolling
  // the text area from rows 29 and 30 as printing does.
  CellPlace cellAfter(CellPlace cell) {
    if (cell.column < limits::kColumns) return {cell.row, cell.column + 1};
    if (cell.row < limits::kTextAreaRows) return {cell.row + 1, 1};
    scroll();
    return {limits::kTextAreaRows, 1};
  }

  void scroll() {
    display::ScrollTextArea();
    auto moveUp = [](CellPlace& cell) {
      if (cell.row <= limits::kTextAreaRows) --cell.row;
    };
    moveUp(start_);
    for (CellPlace& cell : cells_) moveUp(cell);
  }

  void draw(std::size_t index, std::uint8_t code) {
    const CellPlace cell = cells_[index];
    if (cell.row >= 1) display::DrawGlyph(cell.row, cell.column, code, colour_);
  }

  // Shows what changed: every character from the first difference on, blanks where the
  // answer got shorter. Cells once laid out are kept, so the layout never moves back.
  void redraw(const Text& before) {
    while (cells_.size() < answer_.size() + 1) cells_.push_back(cellAfter(cells_.back()));
    const auto difference = std::mismatch(before.begin(), before.end(), answer_.begin(), answer_.end());
    const auto first = static_cast<std::size_t>(difference.second - answer_.begin());
    for (std::size_t i = first; i < answer_.size(); ++i) draw(i, static_cast<std::uint8_t>(answer_[i]));
    for (std::size_t i = answer_.size(); i < before.size(); ++i) draw(i, ' ');
  }

  void redrawAll() {
    for (std::size_t i = 0; i < answer_.size(); ++i) draw(i, static_cast<std::uint8_t>(answer_[i]));
  }

  void showMark() {
    mark_ = cells_[position_];
    markGlyph_ = insert_ ? kInsertMark : kOverwriteMark;
    if (mark_.row >= 1) display::XorGlyph(mark_.row, mark_.column, markGlyph_, colour_);
    markShown_ = true;
  }

  void hideMark() {
    if (!markShown_) return;
    if (mark_.row >= 1) display::XorGlyph(mark_.row, mark_.column, markGlyph_, colour_);
    markShown_ = false;
  }

  // The answer goes into the transcript as it stands, and the cursor right after its end.
  void finish() {
    Platform().transcribeText(answer_);
    if (answer_.empty()) {
      screen::SetCursor(start_.row, start_.column);
    } else {
      const CellPlace last = cells_[answer_.size() - 1];
      screen::SetCursor(last.row, last.column + 1);
    }
  }

  Text answer_;
  std::size_t position_ = 0;
  bool insert_ = false;  // every answer starts in overwrite mode
  CellPlace start_;      // the cursor after the prompt; column 81 when it hangs
  // cells_[i]: the cell of editing position i, for every position laid out so far (at least
  // the answer's length plus one, the position after its end).
  std::vector<CellPlace> cells_;
  std::uint8_t colour_;
  CellPlace mark_;
  std::uint8_t markGlyph_ = kOverwriteMark;
  bool markShown_ = false;
};

}  // namespace

Text EditAnswer() { return LineEditor().run(); }

}  // namespace services::line_editor
