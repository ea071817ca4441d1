// Typed answers on the test host: the line editor's keys, the answer on the screen and in the
// transcript, the conversions, the refusals with "Redo from start", and the break.
#include <gtest/gtest.h>

#include <vector>

#include "services/display.h"
#include "services/graphics.h"
#include "services/input.h"
#include "services/line_editor.h"
#include "services/screen.h"
#include "tests/harness.h"

namespace {

using namespace services;
using testing_support::RunOnTestHost;
using testing_support::ScreenRow;

using Keys = std::vector<host::Key>;

Keys Chars(std::string_view chars) {
  Keys keys;
  for (const char c : chars) keys.push_back({static_cast<std::uint8_t>(c), 0});
  return keys;
}
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Keys Code(std::uint8_t code) { return {{code, 0}}; }
Keys Scan(std::uint8_t scan) { return {{0, scan}}; }

const Keys kEnter = Code(13);
const Keys kBackspace = Code(8);
const Keys kEsc = Code(27);
const Keys kTab = Code(9);
const Keys kHome = Scan(71), kLeft = Scan(75), kRight = Scan(77), kEnd = Scan(79);
const Keys kInsert = Scan(82), kDelete = Scan(83);
const Keys kCtrlLeft = Scan(115), kCtrlRight = Scan(116), kCtrlEnd = Scan(117);

void TypeKeys(host::TestHost& host, const Keys& keys) {
  for (const host::Key key : keys) host.typeKey(key);
}

// Runs `body` on a fresh graphics screen, the keys typed for its waits.
int RunTyped(host::TestHost& host, const Keys& keys, const std::function<void()>& body) {
  TypeKeys(host, keys);
  return RunOnTestHost(host, [&] {
    SetGraphicsMode(12);
    body();
    EndProgram();
  });
}

struct EditCase {
  const char* name;
  Keys keys;  // Enter follows
  Text answer;
  int beeps = 0;
};

TEST(LineEditor, KeysOfTheEditorTable) {
  const EditCase cases[] = {
      {"typing overwrites", Chars("abc") + kLeft + kLeft + Chars("X"), "aXc"},
      {"insert mode moves the rest right", Chars("abc") + kLeft + kInsert + Chars("XY"), "abXYc"},
      {"Ctrl+R switches modes too", Chars("abc") + kHome + Code(18) + Chars("X"), "Xabc"},
      {"backspace deletes left", Chars("abc") + kBackspace, "ab"},
      {"Ctrl+H is backspace", Chars("abc") + kLeft + Code(8), "ac"},
      {"backspace at the first position deletes there", Chars("abc") + kHome + kBackspace, "bc"},
      {"delete at the position", Chars("abc") + kHome + kDelete, "bc"},
      {"delete at the end does nothing", Chars("abc") + kDelete, "abc"},
      {"left stops at the first position", Chars("ab") + kLeft + kLeft + kLeft + Chars("X"), "Xb"},
      {"right at the end types a blank", Chars("ab") + kRight + kRight + Chars("c"), "ab  c"},
      {"right inside moves", Chars("ab") + kHome + kRight + Chars("X"), "aX"},
      {"home and end", Chars("abc") + kHome + Chars("X") + kEnd + Chars("d"), "Xbcd"},
      {"Ctrl+K and Ctrl+N", Chars("abc") + Code(11) + Chars("X") + Code(14) + Chars("d"), "Xbcd"},
      {"Ctrl+Left to the word before", Chars("one two") + kCtrlLeft + Chars("X"), "one Xwo"},
      {"Ctrl+B from inside a word", Chars("one two") + kLeft + Code(2) + Chars("X"), "one Xwo"},
      {"Ctrl+Left over non-word characters",
       Chars("ab, cd") + kCtrlLeft + kCtrlLeft + Chars("X"), "Xb, cd"},
      {"Ctrl+Right to the next word", Chars("ab, cd") + kHome + kCtrlRight + Chars("X"), "ab, Xd"},
      {"Ctrl+F to the end", Chars("ab") + kHome + Code(6) + Code(6) + Chars("X"), "abX"},
      {"Ctrl+End deletes to the end", Chars("abcdef") + kHome + kRight + kRight + kCtrlEnd, "ab"},
      {"Ctrl+E too", Chars("abcdef") + kLeft + Code(5), "abcde"},
      {"Esc deletes the answer", Chars("abc") + kEsc + Chars("x"), "x"},
      {"Ctrl+U too", Chars("abc") + Code(21), ""},
      {"tab to the next multiple of 8", Chars("ab") + kTab + Chars("x"), "ab      x"},
      {"tab from a multiple of 8 types 8 blanks", Chars("abcdefgh") + kTab + Chars("x"), "abcdefgh        x"},
      {"tab overwrites in overwrite mode", Chars("abcdefghij") + kHome + kRight + kTab, "a       ij"},
      {"typed control codes", Code(1) + Code(4) + Code(15) + Code(26), "\x01\x04\x0f\x1a"},
      {"keys that do nothing", Chars("a") + Code(10) + Scan(59) + Scan(68) + Scan(133) + Scan(134) + Chars("b"), "ab"},
      {"keys that beep",
       Chars("a") + Scan(72) + Scan(80) + Scan(73) + Scan(81) + Scan(15) + Scan(119) + Scan(118) + Code(7) +
           Code(12) + Scan(30) + Scan(16) + Scan(50) + Scan(120) + Scan(131),
       "a", 14},
      {"Ctrl+T leaves the answer alone", Chars("ab") + Code(20) + Chars("c") + Code(20), "abc"},
  };
  for (const EditCase& c : cases) {
    host::TestHost host;
    Text answer = "not returned";
    RunTyped(host, c.keys + kEnter, [&] { answer = line_editor::EditAnswer(); });
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(host.beeps, c.beeps) << c.name;
  }
}

TEST(LineEditor, AnswerHoldsAtMost255CharactersAndBeepsForMore) {
  const struct {
    const char* name;
    Keys extra;  // after 300 typed letters
    Text tail;   // the last characters of the 255
    int beeps;
  } cases[] = {
      {"typing", Keys{}, "aaa", 45},
      {"overwriting a full answer", kHome + Chars("b") + kEnd, "aaa", 45},
      {"inserting into a full answer", kHome + kInsert + Chars("b") + kEnd, "aaa", 46},
      {"right at the end", kRight, "aaa", 46},
      {"tab at the end", kTab, "aaa", 46},
      {"making room again", kBackspace + Chars("xy"), "aax", 46},
  };
  for (const auto& c : cases) {
    host::TestHost host;
    Text answer;
    RunTyped(host, Chars(std::string(300, 'a')) + c.extra + kEnter, [&] { answer = line_editor::EditAnswer(); });
    ASSERT_EQ(answer.size(), 255u) << c.name;
    EXPECT_EQ(answer.substr(252), c.tail) << c.name;
    EXPECT_EQ(host.beeps, c.beeps) << c.name;
  }
}

// The mark is exclusive-or'ed over the editing position's cell: the full block in overwrite
// mode, the lower half block in insert mode. A quit through the host leaves it as it stands.
TEST(LineEditor, BlockMarkShowsTheModeAndIsRemovedBeforeWriting) {
  for (const bool insert : {false, true}) {
    host::TestHost host;
    host.quitAt(1'000'000, 0);
    RunTyped(host, Chars("ab") + (insert ? kInsert : Keys{}), [] {
      PrintText("P");
      line_editor::EditAnswer();
    });
    // After "P" and "ab" the mark stands on row 1, column 4.
    const int left = 3 * 8, top = 0;
    EXPECT_EQ(display::PixelAt(left, top), insert ? 0 : 15) << insert;
    EXPECT_EQ(display::PixelAt(left, top + 15), 15) << insert;
    EXPECT_EQ(ScreenRow(1), "Pab#");
  }
  // Enter removes it before the line end: nothing is left over the answer.
  host::TestHost host;
  RunTyped(host, Chars("ab") + kHome + kEnter, [] {
    line_editor::EditAnswer();
    PrintLine("next");
  });
  EXPECT_EQ(ScreenRow(1), "ab");
  EXPECT_EQ(ScreenRow(2), "next");
}

TEST(LineEditor, EditingRedrawsAndErasesOnTheScreenButOnlyTheFinalAnswerIsTranscribed) {
  host::TestHost host;
  Text answer;
  RunTyped(host, Chars("abcXdef") + kLeft + kLeft + kLeft + kLeft + kBackspace + kBackspace + kEnter, [&] {
    answer = InputText("Name");
  });
  EXPECT_EQ(answer, "aXdef");
  EXPECT_EQ(ScreenRow(1), "Name? aXdef");
  EXPECT_EQ(host.transcript, "Name? aXdef\n");
}

TEST(LineEditor, AnswerWrapsAtColumn80AndScrollsLikePrintedTextLeavingRow30) {
  host::TestHost host;
  Text answer;
  RunTyped(host, Chars(std::string(100, 'a')) + kEnter, [&] {
    PlaceCursor(30, 1);
    PrintText("Z");
    PlaceCursor(1, 1);
    PrintText("top");
    PlaceCursor(29, 1);
    answer = InputText("P");
  });
  EXPECT_EQ(answer, std::string(100, 'a'));
  EXPECT_EQ(ScreenRow(27), "P? " + std::string(77, 'a'));
  EXPECT_EQ(ScreenRow(28), std::string(23, 'a'));
  EXPECT_EQ(ScreenRow(29), "");
  EXPECT_EQ(ScreenRow(30), "Z");
  EXPECT_NE(ScreenRow(1), "top");
  EXPECT_EQ(screen::CursorRow(), 29);
  // A wrapped answer is one line of the transcript.
  EXPECT_EQ(host.transcript, "ZtopP? " + std::string(100, 'a') + "\n");
}

TEST(LineEditor, AnswerEndingInColumn80LeavesNoEmptyRowAndShrinkingErasesTheWrappedPart) {
  host::TestHost host;
  RunTyped(host, Chars(std::string(77, 'x')) + kEnter + Chars(std::string(85, 'y')) + Code(8) + Code(8) + kHome +
                     kCtrlEnd + Chars("z") + kEnter,
           [] {
             InputText("P");
             PrintLine("next");
             InputText("Q");
           });
  EXPECT_EQ(ScreenRow(1), "P? " + std::string(77, 'x'));
  EXPECT_EQ(ScreenRow(2), "next");
  EXPECT_EQ(ScreenRow(3), "Q? z");
  EXPECT_EQ(ScreenRow(4), "");  // the wrapped part of the 85 y's, erased
}

TEST(LineEditor, PromptEndingInColumn80PutsTheAnswerOnTheNextRow) {
  for (const Text typed : {"", "ok"}) {
    host::TestHost host;
    RunTyped(host, Chars(typed) + kEnter, [] {
      PlaceCursor(1, 76);
      InputText("abc");
      PrintLine("next");
    });
    EXPECT_EQ(ScreenRow(1), std::string(75, ' ') + "abc?");
    EXPECT_EQ(ScreenRow(2), typed.empty() ? "next" : typed) << typed;
    EXPECT_EQ(ScreenRow(3), typed.empty() ? "" : "next") << typed;
  }
}

TEST(LineEditor, CtrlTSwitchesTheFunctionKeyLineOnRow30) {
  host::TestHost host;
  bool onAfterFirst = false;
  std::string lineWhenOn;
  RunTyped(host, Code(20) + kEnter + Code(20) + kEnter, [&] {
    InputText("A");
    onAfterFirst = screen::FunctionKeyLineOn();
    lineWhenOn = ScreenRow(30);
    InputText("B");
  });
  EXPECT_TRUE(onAfterFirst);
  EXPECT_EQ(lineWhenOn, "1       2       3       4       5       6       7       8       9       10");
  EXPECT_FALSE(screen::FunctionKeyLineOn());
  EXPECT_EQ(ScreenRow(30), "");
  EXPECT_EQ(host.transcript, "A? \nB? \n");  // the function-key line is no printed text
}

TEST(LineEditor, BreakWritesBreakRightAfterTheAnswerAndEndsWithStatusZero) {
  const struct {
    const char* name;
    Keys keys;
    bool breakKey;  // Ctrl+Break pending instead of more keys
  } cases[] = {
      {"Ctrl+C at the end", Chars("12") + Code(3), false},
      {"Ctrl+C with the position moved back", Chars("12") + kHome + Code(3), false},
      {"Ctrl+Break", Chars("12") + kHome, true},
      {"end of the input", Chars("12"), false},
  };
  for (const auto& c : cases) {
    host::TestHost host;
    if (c.breakKey) host.breakAt(1'000'000);
    bool returned = false;
    const int status = RunTyped(host, c.keys, [&] {
      InputNumber("Enter number");
      returned = true;
    });
    EXPECT_FALSE(returned) << c.name;
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(ScreenRow(1), "Enter number? 12*Break*") << c.name;
    EXPECT_EQ(testing_support::Lines(host.transcript).at(0), "Enter number? 12*Break*") << c.name;
  }
}

struct NumberCase {
  Keys keys;
  number value;
};

TEST(InputNumber, AcceptedAnswers) {
  const NumberCase cases[] = {
      {kEnter, 0},
      {Chars("  5  ") + kEnter, 5},
      {Chars("-2.5") + kEnter, -2.5f},
      {Chars("0.1") + kEnter, 0.1f},
      {Chars("1 2 3") + kEnter, 123},
      {Chars("1e3") + kEnter, 1000},
      {Chars("&HFFFF") + kEnter, -1},
      {Chars("&H1F  ") + kEnter, 31},
      {Chars("7%") + kEnter, 7},
      {Chars("3.4028235E38") + kEnter, 3.4028235e38f},
  };
  for (const NumberCase& c : cases) {
    host::TestHost host;
    number value = -99;
    RunTyped(host, c.keys, [&] { value = InputNumber("Enter number"); });
    EXPECT_EQ(value, c.value) << host.transcript;
    EXPECT_EQ(host.transcript.find("Redo"), std::string::npos) << host.transcript;
  }
}

TEST(InputNumber, RefusedAnswersAreAskedAgainUnderRedoFromStart) {
  const struct {
    Text typed;
    std::vector<std::string> rows;  // from the first prompt on
  } cases[] = {
      {"5a", {"Enter number? 5a", "", "Redo from start", "Enter number? 4"}},
      {"5,1", {"Enter number? 5,1", "", "Redo from start", "Enter number? 4"}},
      {"&H 1F", {"Enter number? &H 1F", "", "Redo from start", "Enter number? 4"}},
      {"1E39", {"Enter number? 1E39", "", "Overflow", "Redo from start", "Enter number? 4"}},
      {"1E999", {"Enter number? 1E999", "", "Overflow", "Redo from start", "Enter number? 4"}},
      {"1.5%", {"Enter number? 1.5%", "", "Type mismatch", "Redo from start", "Enter number? 4"}},
      {"32768%", {"Enter number? 32768%", "", "Type mismatch", "Redo from start", "Enter number? 4"}},
  };
  for (const auto& c : cases) {
    host::TestHost host;
    number value = -99;
    RunTyped(host, Chars(c.typed) + kEnter + Chars("4") + kEnter, [&] {
      PrintLine("menu");
      value = InputNumber("Enter number");
      PrintLine("after");
    });
    EXPECT_EQ(value, 4) << c.typed;
    EXPECT_EQ(ScreenRow(1), "menu");
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(ScreenRow(2 + static_cast<int>(i)), c.rows[i]) << c.typed;
    EXPECT_EQ(ScreenRow(2 + static_cast<int>(c.rows.size())), "after") << c.typed;
    // The transcript holds the same lines.
    std::vector<std::string> expected = {"menu"};
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    expected.push_back("after");
    EXPECT_EQ(testing_support::Lines(host.transcript), expected) << c.typed;
  }
}

TEST(InputText, ConversionsOfTheAnswer) {
  const struct {
    Text typed;
    Text answer;
    bool refusedFirst;
  } cases[] = {
      {"  notes.txt  ", "notes.txt", false},
      {"\t notes.txt", "notes.txt", false},
      {"", "", false},
      {"     ", "", false},
      {"a,b", "next", true},
      {"\"a,b\"", "a,b", false},
      {"  \"  a, b  \"  ", "  a, b  ", false},
      {"\"open, to the end  ", "open, to the end  ", false},
      {"\"abc\" x", "next", true},
      {"\"abc\"x", "next", true},
      {"ab\"c", "ab\"c", false},
  };
  for (const auto& c : cases) {
    host::TestHost host;
    Text answer = "not returned";
    RunTyped(host, Chars(c.typed) + kEnter + Chars("next") + kEnter, [&] { answer = InputText("Name"); });
    EXPECT_EQ(answer, c.answer) << '"' << c.typed << '"';
    EXPECT_EQ(ScreenRow(3) == "Redo from start", c.refusedFirst) << '"' << c.typed << '"';
  }
}

TEST(InputText, PromptIsWrittenWithoutTheRowFitRuleInTheCurrentColour) {
  host::TestHost host;
  RunTyped(host, Chars("ok") + kEnter, [] {
    SetColour(10);
    PlaceCursor(1, 70);
    InputText("Enter filename");
  });
  EXPECT_EQ(ScreenRow(1), std::string(69, ' ') + "Enter filen");
  EXPECT_EQ(ScreenRow(2), "ame? ok");
  EXPECT_EQ(testing_support::CellColour(2, 6), 10);
}

// No key sequence makes the editor crash, hang or grow: a long stream of every kind of key.
TEST(LineEditor, AnyKeySequenceKeepsTheAnswerBounded) {
  host::TestHost host;
  Keys keys;
  std::uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    const auto pick = static_cast<std::uint8_t>(state >> 16);
    const bool scanKey = (state >> 8) % 4 == 0;
    if (!scanKey && (pick == 3 || pick == 13)) continue;  // no break, no Enter yet
    keys.push_back(scanKey ? host::Key{0, pick} : host::Key{pick, 0});
  }
  Text answer;
  bool returned = false;
  RunTyped(host, keys + kEnter, [&] {
    PlaceCursor(29, 75);
    answer = line_editor::EditAnswer();
    returned = true;
  });
  EXPECT_TRUE(returned);
  EXPECT_LE(answer.size(), 255u);
}

}  // namespace
