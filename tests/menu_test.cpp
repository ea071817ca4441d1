// The menu screen, the dispatch of answers and the bad-choice screen, on the test host.
#include <gtest/gtest.h>

#include "services/screen.h"
#include "tests/harness.h"

namespace {

using testing_support::CellColour;
using testing_support::RunWholeProgram;
using testing_support::ScreenRow;


std::string Bar(int count) {
  std::string bar;
  for (int i = 0; i < count; ++i) bar += "\u2550";
  return bar;
}

TEST(MainMenu, DrawsTitleEntriesAndPromptInTheirColours) {
  host::TestHost host;
  std::string rows[31];
  host.type("");  // the first wait for an answer ends the input: a break at the prompt
  RunWholeProgram(host);
  // The break leaves the menu on the screen above "*Break*".
  for (int row = 1; row <= 30; ++row) rows[row] = ScreenRow(row);
  EXPECT_EQ(rows[1], Bar(29) + "Zovavere Coder V1.1b" + Bar(29));
  EXPECT_EQ(rows[4], "                     1) Code any kind of text file to v1.1 code");
  EXPECT_EQ(rows[6], "                     2) Decode a v1.1 .c11 file");
  EXPECT_EQ(rows[8], "                     3) Code a .txt file to v1.0 code");
  EXPECT_EQ(rows[10], "                     4) Decode a v1.0 .cod file");
  EXPECT_EQ(rows[12], "                     5) Exit");
  EXPECT_EQ(rows[16], "Enter number? *Break*");
  for (int row : {2, 3, 5, 7, 9, 11, 13, 14, 15}) EXPECT_EQ(rows[row], "") << "row " << row;
  EXPECT_EQ(CellColour(1, 1), 14);
  EXPECT_EQ(CellColour(4, 22), 2);
  EXPECT_EQ(CellColour(16, 1), 10);
}

}  // namespace
