// The Braille pattern a terminal shows for a cell that graphics drew over.
#include <gtest/gtest.h>

#include "host/terminal/cell_glyphs.h"
#include "services/display.h"
#include "services/graphics.h"
#include "tests/harness.h"

namespace {

using host::terminal::BraillePattern;
using services::display::CurrentPicture;

TEST(Braille, FrameCornerEdgeAndInsideOfAFrame) {
  host::TestHost host;
  host::Cell corner;
  char32_t cornerPattern = 0, topEdge = 0, leftEdge = 0, inside = 0;
  testing_support::RunOnTestHost(host, [&] {
    services::SetGraphicsMode(12);
    services::DrawFrame(4, 4, 100, 100, 9);
    corner = CurrentPicture().cell(1, 1);
    cornerPattern = BraillePattern(CurrentPicture(), 1, 1);
    topEdge = BraillePattern(CurrentPicture(), 1, 2);
    leftEdge = BraillePattern(CurrentPicture(), 2, 1);
    inside = BraillePattern(CurrentPicture(), 3, 3);
  });
  EXPECT_EQ(corner.kind, host::Cell::Kind::drawn);
  EXPECT_EQ(corner.colour, 9);
  // The corner at pixel (4, 4) of the cell: the right column from the second block down.
  EXPECT_EQ(cornerPattern, U'\u28B0');  // dots 5, 6, 8
  EXPECT_EQ(topEdge, U'\u2812');        // dots 2 and 5: the second block row, both columns
  EXPECT_EQ(leftEdge, U'\u28B8');       // dots 4, 5, 6 and 8: the whole right column
  EXPECT_EQ(inside, U'\u2800');
}

TEST(Braille, EachBlockLightsItsOwnDot) {
  struct Case {
    int x, y;  // within the cell
    char32_t pattern;
  };
  const Case cases[] = {
      {0, 0, U'\u2801'},  {3, 7, U'\u2802'},  {0, 8, U'\u2804'},  {7, 3, U'\u2808'},
      {4, 4, U'\u2810'},  {7, 11, U'\u2820'}, {3, 15, U'\u2840'}, {7, 15, U'\u2880'},
  };
  constexpr int kLeft = 9 * 8, kTop = 4 * 16;  // the cell at row 5, column 10
  for (const Case& c : cases) {
    host::TestHost host;
    char32_t pattern = 0;
    testing_support::RunOnTestHost(host, [&] {
      services::SetGraphicsMode(12);
      services::FillBox(kLeft + c.x, kTop + c.y, kLeft + c.x, kTop + c.y, 1);
      pattern = BraillePattern(CurrentPicture(), 5, 10);
    });
    EXPECT_EQ(pattern, c.pattern) << "pixel " << c.x << ", " << c.y;
  }
}

}  // namespace
