// v1.0 code and decode end to end on the test host: the frame's screens, the error screens and
// the bytes of the files they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "coding/operations.h"
#include "services/graphics.h"
#include "tests/harness.h"
#include "tests/operation_run.h"
#include "tests/temp_directory.h"

namespace {

using namespace std::string_literals;
using testing_support::CellColour;
using testing_support::ExpectRows;
using testing_support::Outcome;
using testing_support::ReadBytes;
using testing_support::RunOperation;
using testing_support::ScreenRow;
using testing_support::TitleBarText;
using testing_support::WriteBytes;

// Types a file name into coding::CodeV10 or coding::DecodeV10 through RunOperation, then compares
// the exit status, the screen and the files left in the fresh current directory. Expected coded
// bytes come from Coded, which adds kOffset to each character. The two failure tables read the
// screen from its last filled row upwards and use ReportOf to compare the report without its
// address.
constexpr int kOffset = 128;  // the v1.0 offset the coder uses
const std::string kReportTail = " in module DIDEZ2   at address ";

// Builds the expected bytes of one coded line: "x" (120) becomes 248. Callers add CR LF outside
// the call, because it would be shifted as well; a lone line feed inside a line is passed in on
// purpose. The expected texts keep to codes below 128, since a higher one would wrap past 255
// here, where the coder ends with error 5.
std::string Coded(const std::string& text) {
  std::string coded = text;
  for (char& c : coded) c = static_cast<char>(static_cast<unsigned char>(c) + kOffset);
  return coded;
}

// The report line of a run-time error, the address left out.
std::string ReportOf(const Outcome& run, int row) {
  const std::string& line = run.rows[row];
  const std::size_t at = line.find(kReportTail);
  EXPECT_NE(at, std::string::npos) << line;
  EXPECT_EQ(line.size(), at + kReportTail.size() + 9) << line;
  // Without the tail the whole line goes back, so the caller's comparison shows what stood there
  // instead.
  return at == std::string::npos ? line : line.substr(0, at);
}

using CodeV10 = testing_support::InTemporaryDirectory;

TEST_F(CodeV10, CodesEveryLineToACodFile) {
  // The third line holds a lone line feed, which is coded like any character, and a zero byte,
  // which is dropped, so it codes as "a\nbc". Code 26 ends the text: "last" still gets its CR LF,
  // and what follows is ignored. The s suffix keeps the zero byte in the string, and the literal
  // is split after \x1a because the next letter, a, would be read as another hexadecimal digit.
  WriteBytes("notes.txt", "first line\r\n\r\na\nb\0c\r\nlast\x1a" "after the mark\r\n"s);
  // The typed keys are the name, a line feed to enter it, and k for the pause before the menu.
  const Outcome run = RunOperation(coding::CodeV10, "notes.txt\nk");
  EXPECT_EQ(run.status, 0);
  ExpectRows(run, 1,
             {TitleBarText(22, "Zovavere Coder V1.1 - CODING(.cod)", 22), "", "", "Enter file name? notes.txt",
              "Opening file..", "Done", "Coding..", "File coded", "Your coded file is called: notes.cod", "",
              "Press any key to return to menu.."});
  EXPECT_EQ(CellColour(1, 1), 14);
  EXPECT_EQ(CellColour(4, 1), 10);
  for (int row = 5; row <= 9; ++row) EXPECT_EQ(CellColour(row, 1), 2) << "row " << row;
  EXPECT_EQ(CellColour(11, 1), 10);
  EXPECT_EQ(ReadBytes("notes.cod"),
            Coded("first line") + "\r\n\r\n" + Coded("a\nbc") + "\r\n" + Coded("last") + "\r\n");
}

TEST_F(CodeV10, AppendsBesideTheInputAndDoesNotLookAtTheExtension) {
  WriteBytes("notes.doc", "x\r\n");
  // This line must survive both runs, with one coded x from each after it.
  WriteBytes("notes.cod", "old\r\n");
  RunOperation(coding::CodeV10, "notes.doc\nk");
  RunOperation(coding::CodeV10, "notes.doc\nk");
  EXPECT_EQ(ReadBytes("notes.cod"), "old\r\n" + Coded("x") + "\r\n" + Coded("x") + "\r\n");

  // The output is written beside the input, in its directory.
  std::filesystem::create_directory("sub");
  WriteBytes("sub/in.txt", "y\r\n");
  // The backslash in the entered name separates directories, though the files are written and read
  // here with a slash.
  RunOperation(coding::CodeV10, "sub\\in.txt\nk");
  EXPECT_EQ(ReadBytes("sub/in.cod"), Coded("y") + "\r\n");

  // An empty input still opens (and creates) the output, and writes nothing.
  WriteBytes("empty.txt", "");
  RunOperation(coding::CodeV10, "empty.txt\nk");
  EXPECT_TRUE(std::filesystem::exists("empty.cod"));
  EXPECT_EQ(ReadBytes("empty.cod"), "");
}

TEST_F(CodeV10, EmptyNameReturnsToTheMenu) {
  for (auto operation : {coding::CodeV10, coding::DecodeV10}) {
    const Outcome run = RunOperation(operation, "\nk");
    ExpectRows(run, 4, {"Enter file name?", "", "ERROR: No Filename!", "", "Press any key to return to menu.."});
    EXPECT_EQ(CellColour(6, 1), 2);
  }
  // With no name entered, neither operation may leave a file behind.
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

// One run that must end in an error. `what` labels the case in test messages, and `lastLine` is
// the screen line that must still stand above the report. An empty `input` means that no file is
// written, so it cannot stand for an empty file; `outputBytes` is compared only when
// `outputExists` is set.
struct FailureCase {
  const char* what;
  const char* name;
  std::string input;  // written to the entered name when not empty
  const char* lastLine;
  int error;
  const char* message;
  const char* output;       // the output name
  std::string outputBytes;  // what it holds afterwards
  bool outputExists;
};

TEST_F(CodeV10, FailuresEndTheProgramWithTheirErrorAndKeepTheLinesBefore) {
  // The output name is the entered one with its last four characters replaced by ".cod":
  // "notes.text" gives "notes..cod" and "abcd" gives just ".cod", both refused with 64. Three
  // characters are too few to drop four from, hence 5 before anything is opened. Code 255 would
  // become 383, beyond a character, and 32,768 characters are one more than a text holds; the
  // lines coded before either stay in the file.
  const FailureCase cases[] = {
      {"a missing input", "none.txt", "", "Opening file..", 53, "File not found", "none.cod", "", false},
      {"a missing directory", "gone/in.txt", "", "Opening file..", 76, "Path not found", "gone/in.cod", "", false},
      {"a name of three characters", "a.t", "", "Enter file name? a.t", 5, "Illegal function call", ".cod", "",
       false},
      {"a four-character name: the output is .cod", "abcd", "x\r\n", "Opening file..", 64, "Bad file name", ".cod",
       "", false},
      {"an extension of four characters", "notes.text", "x\r\n", "Opening file..", 64, "Bad file name",
       "notes..cod", "", false},
      {"the output is the input", "same.cod", "x\r\n", "Opening file..", 55, "File already open", "same.cod",
       "x\r\n", true},
      {"a code beyond 255 in the third line", "high.txt", "one\r\ntwo\r\nth\xffree\r\nfour\r\n", "Coding..", 5,
       "Illegal function call", "high.cod", Coded("one") + "\r\n" + Coded("two") + "\r\n", true},
      {"a line of 32,768 characters", "long.txt", "ok\r\n" + std::string(32768, 'x'), "Coding..", 5,
       "Illegal function call", "long.cod", Coded("ok") + "\r\n", true},
  };
  for (const FailureCase& test : cases) {
    if (!test.input.empty()) WriteBytes(test.name, test.input);
    const Outcome run = RunOperation(coding::CodeV10, std::string(test.name) + "\n");
    EXPECT_EQ(run.status, test.error) << test.what;
    // The report's row depends on how much the run printed, so the last filled row is sought
    // upwards from row 30. It holds the closing message; above it come a blank row, the report at
    // row - 2, another blank row and, at row - 4, the last line the operation wrote.
    int row = 30;
    while (row > 1 && run.rows[row].empty()) --row;
    ASSERT_EQ(run.rows[row], "Hit any key to return to system") << test.what;
    EXPECT_EQ(run.rows[row - 4], test.lastLine) << test.what;
    EXPECT_EQ(run.rows[row - 3], "") << test.what;
    EXPECT_EQ(ReportOf(run, row - 2), test.message) << test.what;
    EXPECT_EQ(run.rows[row - 1], "") << test.what;
    EXPECT_EQ(std::filesystem::exists(test.output), test.outputExists) << test.what;
    if (test.outputExists) {
      EXPECT_EQ(ReadBytes(test.output), test.outputBytes) << test.what;
    }
  }
}

using DecodeV10 = testing_support::InTemporaryDirectory;

TEST_F(DecodeV10, DecodesACodFileBackAfterWhatTheTextFileHolds) {
  const std::string text = "first line\r\n\r\nwith \t tab\r\n";
  WriteBytes("notes.txt", text);
  RunOperation(coding::CodeV10, "notes.txt\nk");
  const Outcome run = RunOperation(coding::DecodeV10, "notes.cod\nk");
  EXPECT_EQ(run.status, 0);
  ExpectRows(run, 1,
             {TitleBarText(21, "Zovavere Coder V1.1 - DECODING(.cod)", 21), "", "", "Enter file name? notes.cod",
              "Opening file..", "Done", "Decoding..", "File decoded", "Your decoded file is called: notes.txt", "",
              "Press any key to return to menu.."});
  EXPECT_EQ(CellColour(1, 1), 14);
  EXPECT_EQ(CellColour(4, 1), 10);
  EXPECT_EQ(CellColour(8, 1), 2);
  EXPECT_EQ(CellColour(11, 1), 10);
  // The input of the coding run still stands in notes.txt, and decoding appends to it, so the text
  // is there twice.
  EXPECT_EQ(ReadBytes("notes.txt"), text + text);

  // No dot is needed before "cod": notescod decodes to note.txt.
  std::filesystem::copy_file("notes.cod", "notescod");
  // Three characters are checked but four are dropped, so the "s" goes with "cod".
  RunOperation(coding::DecodeV10, "notescod\nk");
  EXPECT_EQ(ReadBytes("note.txt"), text);
}

TEST_F(DecodeV10, RefusesANameNotEndingInCod) {
  struct ExtensionCase {
    const char* name;
    const char* shown;
  };
  // The comparison heeds case, so ".COD" is refused. The screen shows the last four characters of
  // the name, or all of it when it is shorter, as with "ab".
  for (const ExtensionCase test : {ExtensionCase{"NOTES.COD", ".COD"}, {"notes.txt", ".txt"}, {"ab", "ab"},
                                   {"x.co", "x.co"}}) {
    // The content is properly coded, so only the name can be the reason for the refusal.
    WriteBytes(test.name, Coded("x") + "\r\n");
    const Outcome run = RunOperation(coding::DecodeV10, std::string(test.name) + "\nk");
    ExpectRows(run, 4,
               {std::string("Enter file name? ") + test.name, "", "ERROR: Not a valid v1.0 .cod file",
                std::string("       Extension is ") + test.shown + " ,should be .cod", "",
                "Press any key to return to menu.."});
    EXPECT_EQ(CellColour(7, 8), 2);
    // Once the input is removed, anything still in the directory would be an output the refused
    // run had created.
    std::filesystem::remove(test.name);
    EXPECT_TRUE(std::filesystem::is_empty(".")) << "nothing opened for " << test.name;
  }
}

TEST_F(DecodeV10, FailuresEndTheProgramWithTheirErrorAndKeepTheLinesBefore) {
  // "cod" passes the extension check but has only three characters, so dropping four fails with 5;
  // "xcod" leaves nothing before ".txt". In plain.cod the "p" (112) would decode to -16, which is
  // no character, so only the "ok" line before it is written.
  const FailureCase cases[] = {
      {"the name cod itself", "cod", "", "Enter file name? cod", 5, "Illegal function call", ".txt", "", false},
      {"a four-character name: the output is .txt", "xcod", Coded("x") + "\r\n", "Opening file..", 64,
       "Bad file name", ".txt", "", false},
      {"a missing input", "none.cod", "", "Opening file..", 53, "File not found", "none.txt", "", false},
      {"a plain text named .cod", "plain.cod", Coded("ok") + "\r\nplain text\r\n", "Decoding..", 5,
       "Illegal function call", "plain.txt", "ok\r\n", true},
  };
  for (const FailureCase& test : cases) {
    if (!test.input.empty()) WriteBytes(test.name, test.input);
    const Outcome run = RunOperation(coding::DecodeV10, std::string(test.name) + "\n");
    EXPECT_EQ(run.status, test.error) << test.what;
    int row = 30;
    while (row > 1 && run.rows[row].empty()) --row;
    ASSERT_EQ(run.rows[row], "Hit any key to return to system") << test.what;
    EXPECT_EQ(run.rows[row - 4], test.lastLine) << test.what;
    EXPECT_EQ(ReportOf(run, row - 2), test.message) << test.what;
    EXPECT_EQ(std::filesystem::exists(test.output), test.outputExists) << test.what;
    if (test.outputExists) {
      EXPECT_EQ(ReadBytes(test.output), test.outputBytes) << test.what;
    }
  }
}

// Odd input bytes never crash the coder: each ends with its error, the lines before kept.
TEST_F(CodeV10, OddInputEndsWithItsErrorAndKeepsTheLinesBefore) {
  std::string everyCode;
  for (int code = 0; code < 256; ++code) everyCode += static_cast<char>(code);
  struct OddCase {
    const char* what;
    std::string bytes;
    int error;
    std::string coded;
  };
  // In ascending order code 0 is dropped, 1 to 12 form one line, 13 ends it, 14 to 25 form the
  // next and 26 ends the text, so the codes from 128 up are not reached. In descending order 255
  // comes first and fails at once. A line of 32,767 characters is the longest that passes; 40,000
  // without a line end fail before any line is written.
  const OddCase cases[] = {
      {"every code 0-255 in order: 13 and 26 end lines before 128",
       "ok\r\n" + everyCode, 0, Coded("ok") + "\r\n" + Coded(everyCode.substr(1, 12)) + "\r\n" +
       Coded(everyCode.substr(14, 12)) + "\r\n"},
      {"every code 255-0", "ok\r\n" + std::string(everyCode.rbegin(), everyCode.rend()), 5, Coded("ok") + "\r\n"},
      {"no line end, 40,000 characters", std::string(40000, 'n'), 5, ""},
      {"a line of exactly 32,767", std::string(32767, 'n'), 0, Coded(std::string(32767, 'n')) + "\r\n"},
      {"26 in the middle", "ab\x1a\xff\xfe\r\n", 0, Coded("ab") + "\r\n"},
  };
  for (const OddCase& test : cases) {
    WriteBytes("odd.txt", test.bytes);
    // The coder appends, so the output of the case before would otherwise stand in front of this
    // one's.
    std::filesystem::remove("odd.cod");
    const Outcome run = RunOperation(coding::CodeV10, "odd.txt\nk");
    EXPECT_EQ(run.status, test.error) << test.what;
    EXPECT_EQ(ReadBytes("odd.cod"), test.coded) << test.what;
  }
}

}  // namespace
