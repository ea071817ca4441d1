// The cell view is derived from the pixels: a blank, the glyph last written in its colour, or
// "#" in the colour of the first non-black pixel once a drawing has touched the cell.
#include <gtest/gtest.h>

#include "base/cell_view_text.h"
#include "host/terminal/cell_glyphs.h"
#include "services/display.h"
#include "services/graphics.h"
#include "services/screen.h"
#include "tests/harness.h"

namespace {

using namespace services;

TEST(CellView, BlankGlyphAndDrawnCells) {
  host::TestHost host;
  testing_support::RunOnTestHost(host, [] {
    SetGraphicsMode(12);
    SetColour(14);
    PrintText("AB C");
    FillBox(8, 0, 8, 0, 9);    // one pixel over the B
    DrawFrame(0, 20, 7, 20, 3);  // a line through row 2, column 1
    EndProgram();
  });
  const host::Picture& picture = display::CurrentPicture();
  EXPECT_EQ(picture.cell(1, 1).kind, host::Cell::Kind::glyph);
  EXPECT_EQ(picture.cell(1, 1).code, 'A');
  EXPECT_EQ(picture.cell(1, 1).colour, 14);
  EXPECT_EQ(picture.cell(1, 2).kind, host::Cell::Kind::drawn);
  EXPECT_EQ(picture.cell(1, 2).colour, 9);
  EXPECT_EQ(picture.cell(1, 3).kind, host::Cell::Kind::blank);  // a written blank is all black
  EXPECT_EQ(picture.cell(2, 1).kind, host::Cell::Kind::drawn);
  EXPECT_EQ(picture.cell(2, 1).colour, 3);

  const auto lines = testing_support::Lines(base::CellViewText(picture));
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(lines[0], "A# C");
  EXPECT_EQ(lines[1], "#");
  EXPECT_EQ(lines[30], "");
  EXPECT_EQ(lines[31].substr(0, 5), "E90E0");
  EXPECT_EQ(lines[32].substr(0, 2), "30");
  EXPECT_EQ(lines[31].size(), 80u);
}

TEST(CellView, ScrolledCellsKeepTheirCharacters) {
  host::TestHost host;
  testing_support::RunOnTestHost(host, [] {
    SetGraphicsMode(12);
    SetColour(2);
    for (int i = 0; i < 40; ++i) PrintLine("row " + std::to_string(i));
    EndProgram();
  });
  EXPECT_EQ(testing_support::ScreenRow(1), "row 12");
  EXPECT_EQ(testing_support::ScreenRow(28), "row 39");
  EXPECT_EQ(testing_support::CellColour(28, 1), 2);
}

// The terminal shows the character under the editing mark; the cell view still says "#".
TEST(CellView, CharacterUnderTheEditingMark) {
  host::TestHost host;
  testing_support::RunOnTestHost(host, [] {
    SetGraphicsMode(12);
    SetColour(10);
    PrintText("Ab\xDB\xE1 y");
    display::XorGlyph(1, 1, 219, 10);   // full block over "A"
    display::XorGlyph(1, 2, 220, 10);   // half block over "b"
    display::XorGlyph(1, 4, 219, 10);   // over code 225
    display::XorGlyph(1, 5, 220, 10);   // over a blank
    display::XorGlyph(1, 6, 219, 12);   // a mark in another colour than the glyph
    display::XorGlyph(1, 7, 219, 10);   // over an empty cell
    FillBox(64, 16, 64, 16, 10);        // one dot drawn in row 2
    EndProgram();
  });
  const host::Picture& picture = display::CurrentPicture();
  struct MarkCase {
    int column;
    int code;  // -1: no marked character
    bool fullBlock;
  };
  const MarkCase cases[] = {{1, 'A', true}, {2, 'b', false}, {4, 225, true}, {5, ' ', false},
                            {6, -1, false}, {7, ' ', true}};
  for (const MarkCase& test : cases) {
    const auto marked = host::terminal::MarkedGlyphOf(picture, 1, test.column);
    if (test.code < 0) {
      EXPECT_FALSE(marked.has_value()) << test.column;
      continue;
    }
    ASSERT_TRUE(marked.has_value()) << test.column;
    EXPECT_EQ(marked->code, test.code) << test.column;
    EXPECT_EQ(marked->colour, 10) << test.column;
    EXPECT_EQ(marked->fullBlock, test.fullBlock) << test.column;
  }
  EXPECT_FALSE(host::terminal::MarkedGlyphOf(picture, 2, 9).has_value());
  EXPECT_EQ(testing_support::ScreenRow(1), "##\u2588####");  // the written full block is no mark
}

}  // namespace
