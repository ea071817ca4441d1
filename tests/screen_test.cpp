// Printing on the text grid: the row-fit rule, the hanging column, line ends, scrolling with
// row 30 left alone, the control codes and the transcript of what is printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/display.h"
#include "services/graphics.h"
#include "services/number_text.h"
#include "services/screen.h"
#include "tests/harness.h"

namespace {

using namespace services;
using testing_support::CellColour;
using testing_support::RunOnTestHost;
using testing_support::ScreenRow;

struct Cursor {
  int row, column;
};

Cursor CursorNow() { return {screen::CursorRow(), screen::CursorColumn()}; }

// Runs `body` on a fresh graphics screen of the test host; returns the host for its transcript.
host::TestHost RunOnScreen(const std::function<void()>& body) {
  host::TestHost host;
  testing_support::RunOnScreen(host, body);
  return host;
}

TEST(Printing, RowFitRuleMovesATextThatDoesNotFitUnlessInColumnOne) {
  Cursor after{};
  RunOnScreen([&] {
    PrintText("Your coded file is called: ");
    PrintLine(std::string(60, 'n'));
    after = CursorNow();
  });
  EXPECT_EQ(ScreenRow(1), "Your coded file is called:");
  EXPECT_EQ(ScreenRow(2), std::string(60, 'n'));
  EXPECT_EQ(after.row, 3);
  EXPECT_EQ(after.column, 1);
}

TEST(Printing, ATextFromColumnOneWrapsAndEightyCharactersLeaveNoEmptyRow) {
  RunOnScreen([&] {
    PrintLine(std::string(80, 'a'));
    PrintLine("next");
    PrintLine(std::string(100, 'b'));
  });
  EXPECT_EQ(ScreenRow(1), std::string(80, 'a'));
  EXPECT_EQ(ScreenRow(2), "next");
  EXPECT_EQ(ScreenRow(3), std::string(80, 'b'));
  EXPECT_EQ(ScreenRow(4), std::string(20, 'b'));
}

TEST(Printing, HangingColumnHoldsTheCursorUntilTheNextCharacter) {
  Cursor hanging{}, afterGlyph{};
  RunOnScreen([&] {
    PrintText(std::string(80, 'x'));
    hanging = CursorNow();
    PrintText("y");
    afterGlyph = CursorNow();
  });
  EXPECT_EQ(hanging.row, 1);
  EXPECT_EQ(hanging.column, 81);
  EXPECT_EQ(afterGlyph.row, 2);
  EXPECT_EQ(afterGlyph.column, 2);
}

TEST(Printing, LineEndOnRow29ScrollsRowsOneTo29AndLeavesRow30) {
  Cursor after{};
  RunOnScreen([&] {
    PlaceCursor(30, 1);
    PrintText("bottom");
    PlaceCursor(1, 1);
    for (int i = 1; i <= 29; ++i) PrintLine("line " + std::to_string(i));
    after = CursorNow();
  });
  EXPECT_EQ(ScreenRow(1), "line 2");
  EXPECT_EQ(ScreenRow(28), "line 29");
  EXPECT_EQ(ScreenRow(29), "");
  EXPECT_EQ(ScreenRow(30), "bottom");
  EXPECT_EQ(after.row, 29);
}

TEST(Printing, LineEndFromRow30ScrollsAndGoesToRow29) {
  Cursor after{};
  RunOnScreen([&] {
    PrintLine("top");
    PlaceCursor(30, 1);
    PrintLine("last");
    after = CursorNow();
  });
  EXPECT_EQ(ScreenRow(1), "");  // "top" scrolled away from row 1
  EXPECT_EQ(ScreenRow(30), "last");
  EXPECT_EQ(after.row, 29);
  EXPECT_EQ(after.column, 1);
}

TEST(Printing, ControlCodesMoveTheCursorAsTheirTableSays) {
  struct Case {
    const char* name;
    Cursor from;
    std::uint8_t code;
    Cursor to;
  };
  const Case cases[] = {
      {"tab from 1", {5, 1}, 9, {5, 9}},        {"tab from 9", {5, 9}, 9, {5, 17}},
      {"tab from 75", {5, 75}, 9, {5, 81}},     {"home", {7, 33}, 11, {1, 1}},
      {"right", {5, 10}, 28, {5, 11}},          {"right wraps", {5, 80}, 28, {6, 1}},
      {"right stays on 29", {29, 80}, 28, {29, 80}}, {"right stays on 30", {30, 80}, 28, {30, 80}},
      {"left", {5, 10}, 29, {5, 9}},            {"left wraps", {5, 1}, 29, {4, 80}},
      {"left stays on 1", {1, 1}, 29, {1, 1}},  {"left stays on 30", {30, 1}, 29, {30, 1}},
      {"up", {5, 3}, 30, {4, 3}},               {"up stays on 1", {1, 3}, 30, {1, 3}},
      {"up stays on 30", {30, 3}, 30, {30, 3}}, {"down", {5, 3}, 31, {6, 3}},
      {"down stays on 29", {29, 3}, 31, {29, 3}}, {"line feed", {5, 3}, 10, {6, 1}},
      {"carriage return", {5, 3}, 13, {6, 1}},  {"beep", {5, 3}, 7, {5, 3}},
  };
  for (const Case& c : cases) {
    Cursor after{};
    const host::TestHost host = RunOnScreen([&] {
      PlaceCursor(c.from.row, c.from.column);
      PrintText(std::string(1, static_cast<char>(c.code)));
      after = CursorNow();
    });
    EXPECT_EQ(after.row, c.to.row) << c.name;
    EXPECT_EQ(after.column, c.to.column) << c.name;
    EXPECT_EQ(host.beeps, c.code == 7 ? 1 : 0) << c.name;
  }
}

TEST(Printing, FormFeedClearsEverythingAndOtherCodesAreGlyphs) {
  RunOnScreen([&] {
    PrintLine("gone");
    PlaceCursor(30, 1);
    PrintText("gone too");
    PrintText("\x0c");
    PrintText(std::string{'\x08', '\x7f', '\x00', '\x1b'});
  });
  EXPECT_EQ(ScreenRow(30), "");
  EXPECT_EQ(ScreenRow(1), "\u25D8\u2302 \u2190");
}

TEST(Printing, ColourStaysAfterClearScreenAndBadColoursOrPositionsFail) {
  host::TestHost host;
  int after = -1;
  RunOnTestHost(host, [&] {
    SetGraphicsMode(12);
    SetColour(4);
    ClearScreen();
    after = screen::CurrentColour();
    PrintText("red");
    EndProgram();
  });
  EXPECT_EQ(after, 4);
  EXPECT_EQ(CellColour(1, 1), 4);

  const std::function<void()> failing[] = {
      [] { SetColour(16); },       [] { SetColour(-1); },    [] { PlaceCursor(0, 1); },
      [] { PlaceCursor(31, 1); },  [] { PlaceCursor(1, 81); }, [] { PlaceCursor(1, 0); },
  };
  for (const auto& call : failing) {
    host::TestHost failingHost;
    failingHost.redirected = true;
    EXPECT_EQ(RunOnTestHost(failingHost, [&] {
                SetGraphicsMode(12);
                call();
              }),
              5);
  }
}

TEST(Printing, TranscriptHasTheCharactersAndLineEndsButNoWraps) {
  const host::TestHost host = RunOnScreen([] {
    PrintLine(std::string(85, 'w'));
    PrintText("a\tb");
    PrintLine("\x1e\x07z");
    PrintLine("\xcd\xcd");
  });
  EXPECT_EQ(host.transcript, std::string(85, 'w') + "\na       bz\n\u2550\u2550\n");
}

// A host that keeps no screen is printed nothing: no cell, no cursor move, no transcript, no beep;
// nor is it handed the screen, after printing or at a wait.
TEST(Printing, AHostThatKeepsNoScreenIsPrintedNothing) {
  host::TestHost host;
  host.screenKept = false;
  Cursor after{};
  testing_support::RunOnScreen(host, [&] {
    PrintText("a\x07");
    PrintLine("Coding..");
    PrintNumber(12);
    PrintNumberLine(7);
    PrintProgressLine(ProgressForm("Line ", " difference = "), CountedNumber(3), 5);
    after = CursorNow();
    PauseSeconds(1);
  });
  EXPECT_EQ(host.presents, 0);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(ScreenRow(row), "") << "row " << row;
  EXPECT_EQ(after.row, 1);
  EXPECT_EQ(after.column, 1);
  EXPECT_EQ(host.transcript, "");
  EXPECT_EQ(host.beeps, 0);
}

}  // namespace

// A line of pieces shows and transcribes what the separate prints would: the row-fit rule for
// each piece, from every kind of cursor place, with texts and numbers that fit together or not,
// texts that hold a control code or are empty.
TEST(Printing, AProgressLineIsTheSeparatePrints) {
  struct Pieces {
    std::string before;
    number counted;
    std::string between;
    number value;
  };
  const Pieces cases[] = {
      {"Line ", 12, " difference = ", 7},
      {"Line ", 16777216, " difference = ", 126},
      {"Line ", 9999999, " difference = ", -0.5f},
      {"a\tb", 3, "", 0},
      {"a\tb", 3, "d\x0d", 4},
      {"", 0, "", 0},
      {std::string(79, 'w'), 1, "xy", 2},
      {std::string(70, 'w'), 1234567, "x", 1},
  };
  struct Place {
    int row, column;
  };
  const Place places[] = {{1, 1}, {5, 50}, {5, 53}, {5, 54}, {5, 80}, {5, 81}, {29, 60}, {29, 81}, {30, 70}};
  auto shown = [](const Place& place, const std::function<void()>& print) {
    std::vector<std::string> rows;
    const host::TestHost host = RunOnScreen([&] {
      for (int row = 1; row <= 30; ++row) {
        screen::SetCursor(row, 1);
        screen::WriteChars("row " + std::to_string(row));  // something to scroll
      }
      screen::SetCursor(place.row, place.column);
      print();
      rows.push_back(std::to_string(screen::CursorRow()) + "," + std::to_string(screen::CursorColumn()));
      for (int row = 1; row <= 30; ++row) rows.push_back(ScreenRow(row));
    });
    rows.push_back(host.transcript);
    return rows;
  };
  for (const Pieces& pieces : cases) {
    for (const Place& place : places) {
      const auto separate = shown(place, [&] {
        PrintText(pieces.before);
        PrintNumber(pieces.counted);
        PrintText(pieces.between);
        PrintNumberLine(pieces.value);
      });
      const auto joined = shown(place, [&] {
        PrintProgressLine(ProgressForm(pieces.before, pieces.between), CountedNumber(pieces.counted), pieces.value);
      });
      EXPECT_EQ(joined, separate) << "case " << (&pieces - cases) << " at " << place.row << "," << place.column;
    }
  }
}

#ifndef NDEBUG
namespace {
// Glyphs drawn in one go must fit the row; a debug build refuses more.
TEST(DisplayDeathTest, RefusesGlyphsBeyondTheRow) {
  services::display::DrawGlyphs(1, 1, std::string(80, 'x'), 7);
  EXPECT_DEATH(services::display::DrawGlyphs(1, 2, std::string(80, 'x'), 7), "fit the row");
}
}  // namespace
#endif

// A run of progress lines, each printed on from the last one's text, shows and transcribes what
// the separate prints would: counts across a change in their digits' count (9 to 10, 99 to 100,
// 10^7 and 2^24, where the text takes other forms), counts beyond 10^7 whose text stays or
// changes (one on, and jumps), values of one, two and three digits and either side of the
// small values' table (127, 128, a half), a count that jumps, forms that change (one with
// pieces of the same length, one with the same pieces, and a copy), a line that does not start
// in column 1, and the screen scrolling under all of them.
TEST(Printing, ProgressLinesInARunAreTheSeparatePrints) {
  const ProgressForm usual("Line ", " difference = ");
  const ProgressForm other("Line ", " different  = ");
  const ProgressForm sameTexts("Line ", " difference = ");
  const ProgressForm copy = usual;
  struct Step {
    number counted;
    number value;
    const ProgressForm* form = nullptr;  // the usual one
    const char* lead = "";  // printed just before the line
  };
  std::vector<Step> steps;
  const number values[] = {7, 7, 12, 99, 100, 5, 126, 3, 0, 10, 9, 11};
  int next = 0;
  auto countFrom = [&](number first, int count) {
    for (int i = 0; i < count; ++i) steps.push_back({first + static_cast<number>(i), values[next++ % 12]});
  };
  countFrom(1, 12);
  countFrom(97, 6);
  countFrom(9999997, 5);
  countFrom(12345670, 8);        // from 10^7 on the text changes once in ten counts
  steps.push_back({12345690, 5});  // jumps to another text, then within it
  steps.push_back({12345694, 6});
  countFrom(16777214, 4);
  countFrom(40, 3);
  steps.push_back({44, 8});  // a count that jumps
  steps.push_back({45, 8, &other});
  steps.push_back({46, 8, &other});
  steps.push_back({47, 9, &usual, "ab"});
  steps.push_back({48, 9});
  steps.push_back({49, -1.5f});
  steps.push_back({50, 2});
  steps.push_back({51, 1e7f});
  steps.push_back({52, 1});
  steps.push_back({53, 127});
  steps.push_back({54, 128});
  steps.push_back({55, 0.5f});
  steps.push_back({56, 127, &sameTexts});
  steps.push_back({57, 4, &sameTexts});
  steps.push_back({58, 4, &copy});
  steps.push_back({59, 40});
  auto shown = [&](bool joined) {
    std::vector<std::string> rows;
    const host::TestHost host = RunOnScreen([&] {
      for (const Step& step : steps) {
        PrintText(step.lead);
        const ProgressForm& form = step.form != nullptr ? *step.form : usual;
        if (joined) {
          PrintProgressLine(form, CountedNumber(step.counted), step.value);
        } else {
          PrintText(form.before());
          PrintNumber(step.counted);
          PrintText(form.between());
          PrintNumberLine(step.value);
        }
      }
      for (int row = 1; row <= 30; ++row) rows.push_back(ScreenRow(row));
    });
    rows.push_back(host.transcript);
    return rows;
  };
  EXPECT_EQ(shown(true), shown(false));
}
