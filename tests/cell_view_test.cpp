// The cell view is derived from the pixels: a blank, the glyph last written in its colour, or
// "#" in the colour of the first non-black pixel once a drawing has touched the cell.
#include <gtest/gtest.h>

#include "services/display.h"
#include "services/graphics.h"
#include "services/screen.h"
#include "services/snapshots.h"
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

  const auto lines = testing_support::Lines(CellViewText(picture));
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

}  // namespace
