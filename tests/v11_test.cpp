// v1.1 code and decode end to end on the test host: the screens, the .c11 bytes from a known
// generator state, round trips of real text, several codings in one file, and the errors on
// cut, edited and foreign files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/limits.h"
#include "coding/operations.h"
#include "services/files.h"
#include "services/graphics.h"
#include "services/numbers.h"
#include "tests/file_size_limit.h"
#include "tests/harness.h"
#include "tests/operation_run.h"
#include "tests/temp_directory.h"

namespace {

using namespace std::string_literals;
using testing_support::CellColour;
using testing_support::ErrorOf;
using testing_support::ExpectRows;
using testing_support::Outcome;
using testing_support::ReadBytes;
using testing_support::RunOperation;
using testing_support::ScreenRow;
using testing_support::TitleBarText;
using testing_support::WriteBytes;

const std::string kNotValid = "ERROR: Not a valid v1.1 .c11 file";
const std::string kBackToMenu = "Press any key to return to menu..";

const std::string kCodeTitle = TitleBarText(22, "Zovavere Coder V1.1 - CODING(.c11)", 22);
const std::string kDecodeTitle = TitleBarText(21, "Zovavere Coder V1.1 - DECODING(.c11)", 22);

// The lines of a file as the coders write them (each ended by CR LF).
std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "bytes after the last line end";
  return lines;
}

using CodeV11 = testing_support::InTemporaryDirectory;
using DecodeV11 = testing_support::InTemporaryDirectory;

TEST_F(CodeV11, WritesTheC11BytesAndProgressLinesOfAKnownGeneratorState) {
  WriteBytes("notes.txt", "Hi!\r\n\r\nTab\there\r\n");
  const Outcome run = RunOperation(coding::CodeV11, "notes.txt\nk", 0x123456);
  EXPECT_EQ(run.status, 0);
  ExpectRows(run, 1,
             {kCodeTitle, "", "", "Enter filename of file to be coded? notes.txt", "Determining names..", "Done",
              "Opening files..", "Done", "Coding..", "Line  1  difference =  57", "Line  2  difference =  2",
              "Line  3  difference =  120", "Done", "Closing files..", "Done", "File coded",
              "Your coded file is called notes.c11", "", kBackToMenu});
  EXPECT_EQ(CellColour(1, 1), 14);
  EXPECT_EQ(CellColour(4, 1), 10);
  for (int row = 5; row <= 17; ++row) EXPECT_EQ(CellColour(row, 1), 2) << "row " << row;
  EXPECT_EQ(CellColour(19, 1), 10);
  EXPECT_EQ(ReadBytes("notes.c11"),
            ".txt\r\n 171\r\n\x81\xa2Z\r\n 0\r\n\r\n 960\r\n\xcc\xd9\xda\x81\xe0\xdd\xea\xdd\r\n"s);

  // A second coding is appended with its own extension line and the next differences.
  RunOperation(coding::CodeV11, "notes.txt\nk", 0x123456);
  const std::vector<std::string> lines = CrLfLines(ReadBytes("notes.c11"));
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[7], ".txt");
}

TEST_F(CodeV11, RedrawsADifferenceThatWouldBreakTheLineStructure) {
  struct Case {
    const char* what;
    std::string line;
    std::uint32_t state;
    int firstDraw, used;
  };
  // States whose first draw codes the tab as a carriage return (4) or the end mark (17), and
  // one whose first draw would lift 250 beyond 255.
  const Case cases[] = {
      {"tab to carriage return", "\t", 0xF0D0CB, 4, 3},
      {"tab to end mark", "\t", 0xCDDC3E, 17, 104},
      {"code 250 beyond 255", "\xfa", 0x123456, 57, 2},
      {"a first draw that fits is kept", "\t", 0x123456, 57, 57},
  };
  for (const Case& test : cases) {
    WriteBytes("tab.txt", test.line + "\r\n");
    std::filesystem::remove("tab.c11");
    const Outcome run = RunOperation(coding::CodeV11, "tab.txt\nk", test.state);
    EXPECT_EQ(run.status, 0) << test.what;
    EXPECT_EQ(run.rows[10], "Line  1  difference =  " + std::to_string(test.used)) << test.what;
    const std::string coded(1, static_cast<char>(static_cast<unsigned char>(test.line[0]) + test.used));
    EXPECT_EQ(ReadBytes("tab.c11"), ".txt\r\n " + std::to_string(test.used) + "\r\n" + coded + "\r\n") << test.what;
  }
}

struct FailureCase {
  const char* what;
  const char* name;
  std::optional<std::string> input;  // written to the entered name when given
  int error;
  const char* message;
  const char* lastLine;
  const char* output;
  std::optional<std::string> outputBytes;  // none: the output does not exist
};

void ExpectFailures(void (*operation)(), const std::vector<FailureCase>& cases) {
  for (const FailureCase& test : cases) {
    if (test.input) WriteBytes(test.name, *test.input);
    const Outcome run = RunOperation(operation, std::string(test.name) + "\n", 0x123456);
    EXPECT_EQ(run.status, test.error) << test.what;
    EXPECT_EQ(run.rows[run.lastRow], "Hit any key to return to system") << test.what;
    EXPECT_EQ(run.report(), test.message) << test.what;
    EXPECT_EQ(run.beforeReport(), test.lastLine) << test.what;
    EXPECT_EQ(std::filesystem::exists(test.output), test.outputBytes.has_value()) << test.what;
    if (test.outputBytes && std::filesystem::exists(test.output)) {
      EXPECT_EQ(ReadBytes(test.output), *test.outputBytes) << test.what;
    }
  }
}

TEST_F(CodeV11, FailuresEndTheProgramWithTheirErrorAndKeepTheLinesBefore) {
  ExpectFailures(coding::CodeV11,
                 {
                     {"a name of three characters", "a.t", std::nullopt, 5, "Illegal function call", "Determining names..",
                      ".c11", std::nullopt},
                     {"a missing input", "none.txt", std::nullopt, 53, "File not found", "Opening files..", "none.c11",
                      std::nullopt},
                     {"the output is the input", "same.c11", "x\r\n", 55, "File already open", "Opening files..",
                      "same.c11", "x\r\n"},
                     {"a four-character name", "abcd", "x\r\n", 64, "Bad file name", "Opening files..", ".c11",
                      std::nullopt},
                     // No difference keeps 255 within range.
                     {"code 255 in the third line", "high.txt", "Hi!\r\n\r\nA\xff\r\nlast\r\n", 5,
                      "Illegal function call", "Line  2  difference =  2", "high.c11",
                      ".txt\r\n 171\r\n\x81\xa2Z\r\n 0\r\n\r\n"s},
                     // 1 to 12 turn one of the codes 1 to 12 into a carriage return, 13 and more lift
                     // 243 beyond 255; the second draw of this state is 2.
                     {"a line no difference can code", "none.txt",
                      "Hi!\r\n\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\xf3\r\nlast\r\n", 5,
                      "Illegal function call", "Line  1  difference =  57", "none.c11",
                      ".txt\r\n 171\r\n\x81\xa2Z\r\n"s},
                 });
}

// A disk that fills up (here a limit on the file's length) leaves the .c11 file with whole
// pairs only: it decodes, and nothing of the pair being written stays.
TEST_F(CodeV11, AFullDiskLeavesWholePairs) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += std::string(95, 'a') + "\r\n";
  WriteBytes("long.txt", text);
  Outcome run;
  {
    const testing_support::FileSizeLimit limit(100000);
    run = RunOperation(coding::CodeV11, "long.txt\nk", 0x123456);
  }
  EXPECT_EQ(run.status, 61);
  EXPECT_EQ(run.report(), "Disk full");
  const std::vector<std::string> lines = CrLfLines(ReadBytes("long.c11"));
  ASSERT_EQ(lines.size() % 2, 1u);
  EXPECT_GT(lines.size(), 500u);
  EXPECT_EQ(lines[0], ".txt");
  for (std::size_t count = 1; count + 1 < lines.size(); count += 2) {
    const std::string& coded = lines[count + 1];
    ASSERT_EQ(coded.size(), 95u) << "pair " << count / 2 + 1;
    EXPECT_EQ(lines[count], " " + std::to_string(95 * (static_cast<unsigned char>(coded[0]) - 'a'))) << count;
  }
  EXPECT_EQ(ReadBytes("long.txt"), text) << "the input is untouched";
}

TEST_F(CodeV11, EmptyInputAndNameWithoutDot) {
  WriteBytes("empty.txt", "");
  const Outcome run = RunOperation(coding::CodeV11, "empty.txt\nk");
  ExpectRows(run, 9,
             {"Coding..", "Done", "Closing files..", "Done", "File coded", "Your coded file is called empty.c11",
              "", kBackToMenu});
  EXPECT_EQ(ReadBytes("empty.c11"), ".txt\r\n");

  WriteBytes("README", "x\r\n");
  RunOperation(coding::CodeV11, "README\nk");
  EXPECT_EQ(CrLfLines(ReadBytes("RE.c11")).front(), "ADME");
  const Outcome refused = RunOperation(coding::DecodeV11, "RE.c11\nk");
  EXPECT_EQ(refused.rows[7], kNotValid);
}

// Lines with every code from 1 to 254 but 10, 13 and 26, tabs among ordinary text, and lines
// whose high codes leave only a few differences, or just one.
std::string RealText() {
  std::string text;
  std::string low;
  for (int code = 1; code <= 128; ++code) {
    if (code != 10 && code != 13 && code != 26) low += static_cast<char>(code);
  }
  text += low + "\r\n";
  for (int from = 129; from <= 254; from += 18) {
    for (int code = from; code < from + 18 && code <= 254; ++code) text += static_cast<char>(code);
    text += "\r\n";
  }
  text += "\xfe\r\n\xf0 high and low \xe0\r\n";
  for (int i = 0; i < 40; ++i) {
    text += "\tcolumn\t" + std::to_string(i) + "\t\x01\x02\x08\x09\x0b\x0c\x0e\x0f\x10\x19 \x81\r\n\r\n";
  }
  text += "\x90 \x95 \x9f = \xe1\xe2\xe3\t\xf7\r\n";
  return text;
}

TEST_F(CodeV11, RoundTripsRealTextWhateverTheDraws) {
  const std::string text = RealText();
  for (const std::uint32_t state : {0x000000u, 0x123456u, 0xF0D0CBu, 0xCDDC3Eu, 0x7FFFFFu, 0xABCDEFu, 0xFFFFFFu}) {
    for (const char* name : {"text.txt", "text.c11", "copy.c11", "copy.txt"}) std::filesystem::remove(name);
    WriteBytes("text.txt", text);
    const Outcome coding = RunOperation(coding::CodeV11, "text.txt\nk", state);
    ASSERT_EQ(coding.status, 0) << std::hex << state;

    // Every line of the .c11 file is where it belongs: no 10, 13 or 26 inside a coded line.
    const std::string c11 = ReadBytes("text.c11");
    const std::vector<std::string> lines = CrLfLines(c11);
    ASSERT_EQ(lines.size(), 2 * CrLfLines(text).size() + 1);
    for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\r\n\x1a"s), std::string::npos);

    std::filesystem::copy_file("text.c11", "copy.c11");
    const Outcome decoding = RunOperation(coding::DecodeV11, "copy.c11\nk");
    EXPECT_EQ(decoding.status, 0) << std::hex << state;
    EXPECT_EQ(ReadBytes("copy.txt"), text) << std::hex << state;
  }
}

TEST_F(DecodeV11, DecodesWithItsScreenAndAppendsToTheNamedFile) {
  WriteBytes("notes.c11", ".txt\r\n 171\r\n\x81\xa2Z\r\n 0\r\n\r\n 960\r\n\xcc\xd9\xda\x81\xe0\xdd\xea\xdd\r\n"s);
  WriteBytes("notes.txt", "before\r\n");
  const Outcome run = RunOperation(coding::DecodeV11, "notes.c11\nk");
  EXPECT_EQ(run.status, 0);
  ExpectRows(run, 1,
             {kDecodeTitle, "", "", "Enter filename of file to be decoded? notes.c11", "", "Opening files..", "Done",
              "Decoding..", "File decoded", "Closing files..", "Done", "Your coded file is called notes.txt", "", "",
              kBackToMenu});
  EXPECT_EQ(CellColour(4, 1), 10);
  for (int row = 6; row <= 12; ++row) EXPECT_EQ(CellColour(row, 1), 2) << "row " << row;
  EXPECT_EQ(ReadBytes("notes.txt"), "before\r\nHi!\r\n\r\nTab\there\r\n");

  // Any last four characters are dropped; the extension line names the output.
  std::filesystem::copy_file("notes.c11", "letter.xyz");
  RunOperation(coding::DecodeV11, "letter.xyz\nk");
  EXPECT_EQ(ReadBytes("letter.txt"), "Hi!\r\n\r\nTab\there\r\n");
  WriteBytes("page.c11", ".html\r\n 3\r\nBC\r\n");  // 1.5: 64.5 and 65.5 go to the even code
  RunOperation(coding::DecodeV11, "page.c11\nk");
  EXPECT_EQ(ReadBytes("page.html"), "@B\r\n");
  WriteBytes("only.c11", ".txt\r\n");
  const Outcome only = RunOperation(coding::DecodeV11, "only.c11\nk");
  EXPECT_EQ(only.rows[12], "Your coded file is called only.txt");
  EXPECT_TRUE(std::filesystem::exists("only.txt"));
  EXPECT_EQ(ReadBytes("only.txt"), "");
}

TEST_F(DecodeV11, TheOneSecondPauseEndsAtAKeyThatAlsoEndsTheReturnPause) {
  WriteBytes("n.c11", ".txt\r\n");
  const Outcome waited = RunOperation(coding::DecodeV11, "n.c11\n");
  EXPECT_GE(waited.endTime, 1000000 - 60000);  // a second of timer ticks
  const Outcome pressed = RunOperation(coding::DecodeV11, "n.c11\n", {},
                                       [](host::TestHost& host) { host.typeAt(300000, {'k', 0}); });
  EXPECT_EQ(pressed.status, 0);
  EXPECT_LT(pressed.endTime, 400000);
  EXPECT_EQ(pressed.rows[15], kBackToMenu);
}

TEST_F(DecodeV11, ChecksTheExtensionLine) {
  struct Case {
    std::string firstLine;
    bool valid;
  };
  const Case cases[] = {
      {".txt", true}, {".", true},          {".t x", true},        {"ADME", false},       {"", false},
      {" 57", false}, {"./../up", false},   {".\\..\\up", false},  {".txt:x", false},
  };
  for (const Case& test : cases) {
    WriteBytes("in.c11", test.firstLine + "\r\n 2\r\nBB\r\n");
    const Outcome run = RunOperation(coding::DecodeV11, "in.c11\nk", {}, {}, [] {
      EXPECT_EQ(ErrorOf([] { services::AtEnd(1); }), 52) << "file 1 is closed";
    });
    if (test.valid) {
      EXPECT_EQ(run.rows[7], "Done") << test.firstLine;
      EXPECT_EQ(ReadBytes("in" + test.firstLine), "AA\r\n") << test.firstLine;
    } else {
      ExpectRows(run, 4, {"Enter filename of file to be decoded? in.c11", "", "Opening files..", kNotValid, "",
                          kBackToMenu});
      EXPECT_EQ(CellColour(7, 1), 2);
    }
    std::filesystem::remove("in.c11");
    if (test.valid) std::filesystem::remove("in" + test.firstLine);
  }
  for (const auto& entry : std::filesystem::directory_iterator(".")) ADD_FAILURE() << "left: " << entry.path();
}

TEST_F(DecodeV11, DecodesSeveralCodingsInOneFileEachToItsOwnOutput) {
  WriteBytes("a.txt", "first text\r\n\tline two\r\n");
  WriteBytes("a.doc", "second \xe9 text\r\n");
  RunOperation(coding::CodeV11, "a.txt\nk", 0x000001);
  RunOperation(coding::CodeV11, "a.doc\nk", 0x000002);
  RunOperation(coding::CodeV11, "a.txt\nk", 0x000003);
  std::filesystem::copy_file("a.c11", "b.c11");
  const Outcome run = RunOperation(coding::DecodeV11, "b.c11\nk");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.rows[12], "Your coded file is called b.txt");
  EXPECT_EQ(ReadBytes("b.txt"), "first text\r\n\tline two\r\nfirst text\r\n\tline two\r\n");
  EXPECT_EQ(ReadBytes("b.doc"), "second \xe9 text\r\n");

  // An extension line followed by an empty line starts the next coding all the same.
  WriteBytes("e.c11", ".txt\r\n 2\r\nBB\r\n.doc\r\n\r\n\r\n 2\r\nBB\r\n");
  EXPECT_EQ(RunOperation(coding::DecodeV11, "e.c11\nk").status, 0);
  EXPECT_EQ(ReadBytes("e.txt"), "AA\r\n");
  EXPECT_EQ(ReadBytes("e.doc"), "\r\nAA\r\n");

  // A later extension line that fails the check stops there; what came before stays.
  WriteBytes("c.c11", ".txt\r\n 2\r\nBB\r\n./x\r\n 2\r\nBB\r\n");
  const Outcome refused = RunOperation(coding::DecodeV11, "c.c11\nk", {}, {}, [] {
    EXPECT_EQ(ErrorOf([] { services::AtEnd(1); }), 52) << "file 1 is closed";
    EXPECT_EQ(ErrorOf([] { services::WriteLine(2, ""); }), 52) << "file 2 is closed";
  });
  ExpectRows(refused, 6, {"Opening files..", "Done", "Decoding..", kNotValid, "", kBackToMenu});
  EXPECT_EQ(ReadBytes("c.txt"), "AA\r\n");
  EXPECT_FALSE(std::filesystem::exists("x"));

  // A later extension line that names the input stops with error 55.
  WriteBytes("d.txt", ".doc\r\n 2\r\nBB\r\n.txt\r\n");
  const Outcome same = RunOperation(coding::DecodeV11, "d.txt\n");
  EXPECT_EQ(same.status, 55);
  EXPECT_EQ(ReadBytes("d.doc"), "AA\r\n");
}

TEST_F(DecodeV11, CutEditedAndForeignFilesEndWithTheirErrorAndKeepTheLinesBefore) {
  const std::string pair = " 2\r\nBB\r\n";  // decodes to AA
  ExpectFailures(
      coding::DecodeV11,
      {
          {"a name of three characters", "a.c", std::nullopt, 5, "Illegal function call",
           "Enter filename of file to be decoded? a.c", "", std::nullopt},
          {"a missing input", "none.c11", std::nullopt, 53, "File not found", "Opening files..", "none.txt", std::nullopt},
          {"an empty file", "empty.c11", "", 62, "Input past end of file", "Opening files..", "empty.txt",
           std::nullopt},
          {"an end mark first", "mark.c11", "\x1a.txt\r\n", 62, "Input past end of file", "Opening files..",
           "mark.txt", std::nullopt},
          {"the output is the input", "same.txt", ".txt\r\n" + pair, 55, "File already open", "Opening files..",
           "same.txt", ".txt\r\n" + pair},
          {"a four-character name", "abcd", ".txt\r\n" + pair, 64, "Bad file name", "Opening files..", ".txt",
           std::nullopt},
          {"an extension line of two dots", "dots.c11", "..\r\n" + pair, 64, "Bad file name", "Opening files..",
           "dots..", std::nullopt},
          {"a count line without its coded line", "cut.c11", ".txt\r\n" + pair + " 3\r\n", 62,
           "Input past end of file", "Decoding..", "cut.txt", "AA\r\n"},
          {"a count too large for the line", "big.c11", ".txt\r\n" + pair + " 200\r\nBB\r\n", 5,
           "Illegal function call", "Decoding..", "big.txt", "AA\r\n"},
          {"a code below 0 in the middle of a long line", "mid.c11",
           ".txt\r\n" + pair + " 80\r\n" + std::string(19, 'B') + "\x01" + std::string(20, 'B') + "\r\n", 5,
           "Illegal function call", "Decoding..", "mid.txt", "AA\r\n"},
          {"a negative count", "neg.c11", ".txt\r\n" + pair + "-600\r\nBB\r\n", 5, "Illegal function call",
           "Decoding..", "neg.txt", "AA\r\n"},
          {"a value beyond 16 bits", "wide.c11", ".txt\r\n" + pair + " 1E+30\r\nBB\r\n", 6, "Overflow",
           "Decoding..", "wide.txt", "AA\r\n"},
          {"a value beyond single precision", "huge.c11", ".txt\r\n" + pair + " 1D300\r\nBB\r\n", 6, "Overflow",
           "Decoding..", "huge.txt", "AA\r\n"},
          {"a count beyond double precision", "inf.c11", ".txt\r\n" + pair + " 1E999\r\nBB\r\n", 6, "Overflow",
           "Decoding..", "inf.txt", "AA\r\n"},
          {"a type mark the count does not satisfy", "mark2.c11", ".txt\r\n" + pair + " 1.5%\r\nBB\r\n", 13,
           "Type mismatch", "Decoding..", "mark2.txt", "AA\r\n"},
          // Two codings where the second has lost its extension line: out of step, then 62.
          {"pairs out of step", "step.c11", ".txt\r\n" + pair + pair + " 1\r\n", 62, "Input past end of file",
           "Decoding..", "step.txt", "AA\r\nAA\r\n"},
      });
}

// The usual pairs of a buffer are decoded at once, any other pair line by line. The same file
// with its count lines in other forms that the number reader takes (a sign, no blank or two,
// leading zeros, blanks inside or after, a point, an exponent, a type mark, hexadecimal) must
// end the same way and leave the same bytes: with whole and other differences, with counts of
// up to seven digits, with a disk that fills up, with a bad pair far into the file (a count of
// eight or ten digits, a difference that leaves the codes), and with small buffers, where pairs
// lie across their ends.
TEST_F(DecodeV11, CountLinesOfOtherFormsDecodeAsTheCodersForm) {
  std::mt19937 random(5);
  struct Pair {
    std::uint64_t count;
    std::string coded;
  };
  std::vector<Pair> pairs;
  for (int i = 0; i < 6000; ++i) {
    // Now and then a long line, whose count has six or seven digits.
    const int longest = i % 500 == 0 ? 30000 : i % 7 == 0 ? 300 : 40;
    const auto length = std::uniform_int_distribution<std::uint64_t>(0, static_cast<std::uint64_t>(longest))(random);
    const int difference = std::uniform_int_distribution<int>(1, longest > 300 ? 250 : 100)(random);
    std::string coded;
    for (std::uint64_t j = 0; j < length; ++j) {
      // Above 26, none of the bytes that end or cut a line.
      coded += static_cast<char>(std::uniform_int_distribution<int>(std::max(difference + 1, 27), 255)(random));
    }
    // One count in eight is not a multiple of the length: a difference that is not whole.
    const std::uint64_t extra = i % 8 == 0 && length > 1 ? random() % length : 0;
    pairs.push_back({length * static_cast<std::uint64_t>(difference) + extra, coded});
  }
  const std::size_t kNoBadPair = pairs.size();
  struct Bad {
    std::size_t at;
    std::uint64_t count;
  };
  std::size_t shortLineAt = 3000;  // a line of two codes, which is shifted without a call
  while (pairs[shortLineAt].coded.size() != 2) ++shortLineAt;
  const std::vector<Bad> bads = {{kNoBadPair, 0}, {4321, 12345678}, {2345, 4294967296}, {5432, 0}, {shortLineAt, 0}};
  using Form = std::string (*)(std::uint64_t);
  const std::vector<Form> forms = {
      [](std::uint64_t n) { return "+" + std::to_string(n); },
      [](std::uint64_t n) { return std::to_string(n); },
      [](std::uint64_t n) { return "  " + std::to_string(n); },
      [](std::uint64_t n) { return "\t" + std::to_string(n); },
      [](std::uint64_t n) { return " 00" + std::to_string(n); },
      [](std::uint64_t n) { return " " + std::to_string(n) + " "; },
      [](std::uint64_t n) { return " " + std::to_string(n) + ".0"; },
      [](std::uint64_t n) { return " " + std::to_string(n) + "E0"; },
      [](std::uint64_t n) { return " " + std::to_string(n) + "00E-2"; },
      [](std::uint64_t n) { return " " + std::to_string(n) + "#"; },
      [](std::uint64_t n) {  // a blank inside the digits
        const std::string digits = std::to_string(n);
        return " " + digits.substr(0, 1) + " " + digits.substr(1);
      },
      [](std::uint64_t n) {  // hexadecimal where it is positive in 16 bits
        char hex[20];
        std::snprintf(hex, sizeof hex, "&H%llX", static_cast<unsigned long long>(n));
        return n <= 0x7FFF ? std::string(hex) : " " + std::to_string(n) + "!";
      },
  };
  auto file = [&](Form form, const Bad& bad) {
    std::string bytes = ".txt\r\n";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      // A bad count of 0 gives a difference of 300, which leaves every code.
      const std::uint64_t count = i != bad.at ? pairs[i].count : bad.count != 0 ? bad.count : 300 * pairs[i].coded.size();
      bytes += (form ? form(count) : " " + std::to_string(count)) + "\r\n" + pairs[i].coded + "\r\n";
    }
    return bytes;
  };
  struct Run {
    int status;
    std::string output;
  };
  auto decode = [](const std::string& bytes, std::optional<std::size_t> limit, std::size_t bufferSize) {
    WriteBytes("pairs.c11", bytes);
    std::filesystem::remove("pairs.txt");
    std::optional<testing_support::FileSizeLimit> diskLimit;
    if (limit) diskLimit.emplace(*limit);
    services::files_testing::SetBufferSize(bufferSize);
    const int status = RunOperation(coding::DecodeV11, "pairs.c11\nk").status;
    services::files_testing::SetBufferSize(0);
    diskLimit.reset();
    return Run{status, ReadBytes("pairs.txt")};
  };
  for (const Bad& bad : bads) {
    ASSERT_GT(pairs[std::min(bad.at, pairs.size() - 1)].coded.size(), 0u) << "a bad pair needs a coded line";
    for (const std::optional<std::size_t> limit : {std::optional<std::size_t>{}, std::optional<std::size_t>{150000}}) {
      for (const std::size_t bufferSize : {std::size_t{0}, std::size_t{1000}}) {
        const Run coders = decode(file(nullptr, bad), limit, bufferSize);
        for (std::size_t f = 0; f < forms.size(); ++f) {
          const Run other = decode(file(forms[f], bad), limit, bufferSize);
          EXPECT_EQ(coders.status, other.status) << "form " << f << ", bad pair " << bad.at << ", buffer " << bufferSize;
          EXPECT_TRUE(coders.output == other.output) << "form " << f << ", bad pair " << bad.at << ", buffer " << bufferSize
                                                     << ": " << coders.output.size() << " and " << other.output.size()
                                                     << " bytes";
        }
      }
    }
  }
  // The runs end as they should: whole, at the full disk, at each bad pair.
  EXPECT_EQ(decode(file(nullptr, bads[0]), {}, 0).status, 0);
  EXPECT_EQ(decode(file(nullptr, bads[0]), 150000, 0).status, 61);
  EXPECT_EQ(decode(file(nullptr, bads[1]), {}, 0).status, 6);
  EXPECT_EQ(decode(file(nullptr, bads[2]), {}, 0).status, 6);
  EXPECT_EQ(decode(file(nullptr, bads[3]), {}, 0).status, 5);
  EXPECT_EQ(decode(file(nullptr, bads[4]), {}, 0).status, 5);
}

// With buffers of a few bytes the buffers end at every place of a pair (in its count line, in
// either line end, in its coded line) and the file's end after its last line, with or without
// a line end: the pairs decode to their text all the same.
TEST_F(DecodeV11, PairsDecodeWhereverTheBuffersEnd) {
  std::string c11 = ".txt\r\n", text;
  for (int i = 0; i < 300; ++i) {
    const std::string line((i * 7) % 23, static_cast<char>('a' + i % 26));
    const int difference = 1 + (i * 37) % 126;
    c11 += " " + std::to_string(line.size() * difference) + "\r\n";
    for (const char c : line) c11 += static_cast<char>(c + difference);
    c11 += "\r\n";
    text += line + "\r\n";
  }
  for (const bool lastLineEnd : {true, false}) {
    const std::string bytes = lastLineEnd ? c11 + " 8\r\nBBBB" + "\r\n" : c11 + " 8\r\nBBBB";
    for (std::size_t bufferSize = 16; bufferSize <= 160; bufferSize += bufferSize < 48 ? 1 : 37) {
      WriteBytes("edges.c11", bytes);
      std::filesystem::remove("edges.txt");
      services::files_testing::SetBufferSize(bufferSize);
      const int status = RunOperation(coding::DecodeV11, "edges.c11\nk").status;
      services::files_testing::SetBufferSize(0);
      EXPECT_EQ(status, 0) << bufferSize;
      EXPECT_TRUE(ReadBytes("edges.txt") == text + "@@@@\r\n") << bufferSize << " " << lastLineEnd;
    }
  }
}

TEST_F(DecodeV11, OddCountLinesDecodeWithoutError) {
  // Not a number: the line is copied. An empty coded line needs no count at all.
  WriteBytes("odd.c11", ".txt\r\nabc\r\nBB\r\n 1E999\r\n\r\n-0\r\nBB\r\n");
  const Outcome run = RunOperation(coding::DecodeV11, "odd.c11\nk");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadBytes("odd.txt"), "BB\r\n\r\nBB\r\n");
}

// Count lines of every form the number reader takes, beside the form the coder writes (a blank
// and at most nine digits, read as a whole number, its quotient taken in integers when exact):
// each decodes by the rules (value = code - count / length, rounded to a number, then to the
// nearest whole number, a half to the even one), alone, and all together many times over, so
// that their lines also fall across the ends of the file's buffers.
TEST_F(DecodeV11, CountLinesOfEveryFormDecodeByTheRules) {
  struct Case {
    std::string count, coded;
    int error;            // 0: decodes to `decoded`
    std::string decoded;
  };
  const std::string b4 = "BBBB";  // 66
  const std::vector<Case> cases = {
      {" 4", b4, 0, "AAAA"},
      {" 0", b4, 0, b4},
      {" 000000004", b4, 0, "AAAA"},   // nine digits: the coder's form
      {" 0000000004", b4, 0, "AAAA"},  // ten: the general rules
      {" 0000004", b4, 0, "AAAA"},     // seven digits, the most read as one word
      {" 00000004", b4, 0, "AAAA"},    // eight, read digit by digit
      {" 9999999", b4, 6, ""},         // the largest read as one word
      {" 12345678", b4, 6, ""},
      {" 999999999", "B", 6, ""},
      {" 4294967296", b4, 6, ""},
      {" 128000", b4, 5, ""},  // 32000, the largest whole difference shifted at once
      {" 128004", b4, 5, ""},  // 32001
      {" 131336", b4, 5, ""},  // 32834: the code -32768 is a whole number, but no character
      {" 131340", b4, 6, ""},  // 32835: -32769 is beyond 16 bits
      {" 6", b4, 0, "@@@@"},   // 1.5: 64.5 goes to the even 64
      {" 10", b4, 0, "@@@@"},  // 2.5: 63.5 to 64
      {" 14", b4, 0, ">>>>"},  // 3.5: 62.5 to 62
      {" 2", b4, 0, b4},       // 0.5: 65.5 to 66
      {" 5", b4, 0, "AAAA"},   // 1.25
      {"4", b4, 0, "AAAA"},
      {"  4", b4, 0, "AAAA"},
      {"\t4", b4, 0, "AAAA"},
      {"+4", b4, 0, "AAAA"},
      {"-4", b4, 0, "CCCC"},
      {" -8", b4, 0, "DDDD"},
      {" 1 6", b4, 0, ">>>>"},
      {" 4 ", b4, 0, "AAAA"},
      {" 4x", b4, 0, "AAAA"},
      {" 4.0", b4, 0, "AAAA"},
      {" .4E1", b4, 0, "AAAA"},
      {" 4E0", b4, 0, "AAAA"},
      {" 4d0", b4, 0, "AAAA"},
      {" 4E", b4, 0, "AAAA"},
      {"&H8", b4, 0, "@@@@"},
      {"&O4", b4, 0, "AAAA"},
      {"&4", b4, 0, "AAAA"},
      {" 4!", b4, 0, "AAAA"},
      {" 4#", b4, 0, "AAAA"},
      {" 4%", b4, 0, "AAAA"},
      {" 4&", b4, 0, "AAAA"},
      {"abc", b4, 0, b4},
      {" 4.5%", b4, 13, ""},
      {" 4.5%", "", 0, ""},  // an empty coded line: the count is never read
      {" 1E999", b4, 6, ""},
      {" 1E999", "", 0, ""},
      {" 4", "", 0, ""},
      {" 32767", std::string(32767, 'B'), 0, std::string(32767, 'A')},
      {" 4128642", std::string(32767, '~'), 0, std::string(32767, '\0')},  // the largest count the coder writes
  };
  std::string together = ".txt\r\n", expected;
  for (int round = 0; round < 400; ++round) {
    for (const Case& pair : cases) {
      if (pair.error != 0 || (round > 0 && pair.coded.size() > 100)) continue;
      together += pair.count + "\r\n" + pair.coded + "\r\n";
      expected += pair.decoded + "\r\n";
    }
  }
  for (const Case& pair : cases) {
    WriteBytes("one.c11", ".txt\r\n" + pair.count + "\r\n" + pair.coded + "\r\n");
    std::filesystem::remove("one.txt");
    const Outcome run = RunOperation(coding::DecodeV11, "one.c11\nk");
    EXPECT_EQ(run.status, pair.error) << '"' << pair.count << '"';
    EXPECT_EQ(ReadBytes("one.txt"), pair.error == 0 ? pair.decoded + "\r\n" : "") << '"' << pair.count << '"';
  }
  ASSERT_GT(together.size(), 3 * limits::kFileBufferSize);
  WriteBytes("all.c11", together);
  EXPECT_EQ(RunOperation(coding::DecodeV11, "all.c11\nk").status, 0);
  EXPECT_TRUE(ReadBytes("all.txt") == expected);
}

// Random bytes after a valid first line: each run ends normally or with one of the decoder's
// errors, and writes only beside the input (a line that begins with a dot names another output).
TEST_F(DecodeV11, ForeignBytesNeverCrashOrWriteElsewhere) {
  std::mt19937 random(4711);
  for (int i = 0; i < 40; ++i) {
    std::string bytes = ".txt\r\n";
    const int length = static_cast<int>(random() % 400);
    for (int j = 0; j < length; ++j) {
      const unsigned pick = random() % 8;
      bytes += pick == 0 ? '\r' : pick == 1 ? '\n' : pick == 2 ? ' ' : static_cast<char>(random() % 256);
    }
    WriteBytes("f.c11", bytes);
    const Outcome run = RunOperation(coding::DecodeV11, "f.c11\nk");
    EXPECT_TRUE(run.status == 0 || run.status == 5 || run.status == 6 || run.status == 13 || run.status == 62 ||
                run.status == 64)
        << "status " << run.status << " for case " << i;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(entry.is_regular_file() && name.starts_with("f.")) << name;
      if (name != "f.c11") std::filesystem::remove(entry.path());
    }
  }
}

}  // namespace
