// The menu screen, the dispatch of answers and the bad-choice screen, on the test host.
#include <gtest/gtest.h>

#include "tests/harness.h"

namespace {

using testing_support::CellColour;
using testing_support::Lines;
using testing_support::RunWholeProgram;
using testing_support::ScreenRow;
using testing_support::TitleBarText;

const std::string kMenuTitle = TitleBarText(29, "Zovavere Coder V1.1b", 29);
const std::string kBadChoiceTitle = TitleBarText(25, "Zovavere Coder V1.1b - ERROR", 25);

// The menu as it stands when the input ends at its prompt, with the end prompt below it.
void ExpectMenuWithBreakAtThePrompt() {
  EXPECT_EQ(ScreenRow(1), kMenuTitle);
  EXPECT_EQ(ScreenRow(4), "                     1) Code any kind of text file to v1.1 code");
  EXPECT_EQ(ScreenRow(6), "                     2) Decode a v1.1 .c11 file");
  EXPECT_EQ(ScreenRow(8), "                     3) Code a .txt file to v1.0 code");
  EXPECT_EQ(ScreenRow(10), "                     4) Decode a v1.0 .cod file");
  EXPECT_EQ(ScreenRow(12), "                     5) Exit");
  EXPECT_EQ(ScreenRow(16), "Enter number? *Break*");
  EXPECT_EQ(ScreenRow(17), "Hit any key to return to system");
  for (int row : {2, 3, 5, 7, 9, 11, 13, 14, 15}) EXPECT_EQ(ScreenRow(row), "") << "row " << row;
  EXPECT_EQ(CellColour(1, 1), 14);
  EXPECT_EQ(CellColour(1, 30), 14);
  for (int row : {4, 6, 8, 10, 12}) EXPECT_EQ(CellColour(row, 22), 2) << "row " << row;
  EXPECT_EQ(CellColour(16, 1), 10);
}

TEST(MainMenu, DrawsTitleEntriesAndPromptInTheirColours) {
  host::TestHost host;
  EXPECT_EQ(RunWholeProgram(host), 0);  // the input ends at the prompt: a break
  ExpectMenuWithBreakAtThePrompt();
}

TEST(MainMenu, EachAnswerOpensTheScreenOfItsRule) {
  const std::string codeV11 = TitleBarText(22, "Zovavere Coder V1.1 - CODING(.c11)", 22);
  const std::string decodeV11 = TitleBarText(21, "Zovavere Coder V1.1 - DECODING(.c11)", 22);
  const std::string codeV10 = TitleBarText(22, "Zovavere Coder V1.1 - CODING(.cod)", 22);
  const std::string decodeV10 = TitleBarText(21, "Zovavere Coder V1.1 - DECODING(.cod)", 21);
  const std::pair<const char*, std::string> table[] = {
      {"6", kBadChoiceTitle},   {"5.5", kBadChoiceTitle}, {"1000", kBadChoiceTitle},
      {"0", kBadChoiceTitle},   {"-1", kBadChoiceTitle},  {"-0.5", kBadChoiceTitle},
      {"", kBadChoiceTitle},    {"1", codeV11},           {"2", decodeV11},
      {"3", codeV10},           {"3.0", codeV10},         {"03", codeV10},
      {"0.5", codeV10},         {"2.5", codeV10},         {"4.99", codeV10},
      {"4", decodeV10},         {"5", "Zovavere 2000"},   {"5.0", "Zovavere 2000"},
  };
  for (const auto& [answer, opened] : table) {
    host::TestHost host;
    host.type(std::string(answer) + "\n");
    EXPECT_EQ(RunWholeProgram(host), 0) << answer;
    const auto lines = Lines(host.transcript);
    const auto prompt = std::find(lines.begin(), lines.end(), "Enter number? " + std::string(answer));
    ASSERT_NE(prompt, lines.end()) << answer;
    ASSERT_NE(prompt + 1, lines.end()) << answer;
    EXPECT_EQ(*(prompt + 1), opened) << answer;
  }
}

TEST(BadChoiceScreen, ShowsTheMessageInRedAndWaitsBelowThePause) {
  host::TestHost host;
  host.type("9\n");
  RunWholeProgram(host);  // the input ends at the pause
  EXPECT_EQ(ScreenRow(1), kBadChoiceTitle);
  EXPECT_EQ(ScreenRow(2), "");
  EXPECT_EQ(ScreenRow(3), "");
  EXPECT_EQ(ScreenRow(4), "ERROR: Number must be from 1 to 5");
  EXPECT_EQ(ScreenRow(5), "");
  EXPECT_EQ(ScreenRow(6), "Press any key to return to menu..");
  EXPECT_EQ(ScreenRow(7), "*Break*");  // where the cursor waited: row 7, column 1
  EXPECT_EQ(CellColour(1, 1), 14);
  EXPECT_EQ(CellColour(4, 1), 4);
  EXPECT_EQ(CellColour(6, 1), 10);
}

TEST(MainMenu, ThePauseKeyIsNotPartOfTheNextAnswerAndTheMenuComesBackTheSame) {
  for (const host::Key key : {host::Key{'x', 0}, host::Key{13, 0}, host::Key{0, 72}}) {
    host::TestHost host;
    host.type("7\n");
    host.typeKey(key);
    for (int pass = 0; pass < 200; ++pass) {  // many passes leave the menu as it was
      host.type("8\n");
      host.type(" ");
    }
    RunWholeProgram(host);
    ExpectMenuWithBreakAtThePrompt();
  }
}

TEST(MainMenu, ShiftAloneLeavesThePauseWaiting) {
  host::TestHost host;
  host.type("7\n");
  host.pressModifierAt(10'000'000);
  RunWholeProgram(host);
  EXPECT_EQ(ScreenRow(1), kBadChoiceTitle);  // still the bad-choice screen when the input ends
}

}  // namespace
