// The cell view as text: what a picture's cells show, row by row, and their colours.
#include "base/cell_view_text.h"

#include "base/codepage437.h"
#include "base/limits.h"

namespace base {

std::string CellRowText(const host::Picture& picture, int row) {
  std::string line;
  std::size_t kept = 0;
  for (int column = 1; column <= limits::kColumns; ++column) {
    const host::Cell cell = picture.cell(row, column);
    switch (cell.kind) {
      case host::Cell::Kind::blank:
        line += ' ';
        continue;
      case host::Cell::Kind::glyph:
        AppendUtf8OfCode(line, cell.code);
        if (cell.code == 32 || cell.code == 0 || cell.code == 255) continue;
        break;
      case host::Cell::Kind::drawn:
        line += '#';
        break;
    }
    kept = line.size();
  }
  line.resize(kept);
  return line;
}

std::string CellViewText(const host::Picture& picture) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int row = 1; row <= limits::kRows; ++row) text += CellRowText(picture, row) + '\n';
  text += '\n';
  for (int row = 1; row <= limits::kRows; ++row) {
    for (int column = 1; column <= limits::kColumns; ++column) {
      text += kDigits[picture.cell(row, column).colour & 0x0F];
    }
    text += '\n';
  }
  return text;
}

}  // namespace base
