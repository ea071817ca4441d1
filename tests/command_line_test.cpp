// The command line in-process: every option and what it answers, and the batch commands on the
// test host, whose files must come out byte for byte as the menu's operations write them.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/front_end.h"
#include "host/test/test_host.h"
#include "tests/harness.h"
#include "tests/temp_directory.h"

namespace {

using app::Command;
using app::CommandLine;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// Checks the parser's answers as plain data, then runs batches over real files in a temporary
// directory. Parse builds an argument vector and returns the parsed CommandLine, so help, refusals
// and options are compared without starting a process. RunBatch runs the batch as a program on a
// test host and collects its status, its two output texts and the number of display openings. The
// Batch tests depend on the order of their steps: an output that already exists is refused by
// default, so sources and earlier outputs are removed before a run that writes them again.
const std::string kTryHelp = "Try 'zovavere-coder --help' for more information.\n";

// Takes the arguments by value because argv needs writable characters. The program name goes in
// before any pointer is taken, since the insertion can move the strings.
CommandLine Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "zovavere-coder");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The closing null pointer is not counted: for one option, argv holds three entries and argc is
  // 2, as main would receive them.
  return app::ParseCommandLine(static_cast<int>(argv.size()) - 1, argv.data());
}

TEST(CommandLine, AnswersHelpAndVersionOnStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    const CommandLine answer = Parse({option});
    EXPECT_EQ(answer.command, Command::answer) << option;
    EXPECT_EQ(answer.exitStatus, 0) << option;
    // Searching backwards from position 0 can match only at the very start, so this tests a prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(answer.output.rfind("Usage: zovavere-coder [OPTION]...\n", 0), 0u) << option;
    EXPECT_EQ(answer.errorOutput, "") << option;
  }
  const std::string usage = Parse({"--help"}).output;
  for (const char* named : {"code FILE", "--v1.0", "--v1.1", "decode FILE", "--extension=.EXT", "--append", "--force",
                            "--quiet", "--host=HOST", "--snapshots=DIR", "--no-opening", "--version", "no encryption",
                            "sed 's/$/\\r/'"}) {
    EXPECT_NE(usage.find(named), std::string::npos) << named;
  }
  for (const std::string& line : testing_support::Lines(usage)) EXPECT_LE(line.size(), 79u) << line;
  // Help is answered even after a command that has no file yet, or one that already has its file,
  // and the text is the same in each case.
  EXPECT_EQ(Parse({"code", "--help"}).output, usage);
  EXPECT_EQ(Parse({"decode", "x.c11", "-h"}).output, usage);
  EXPECT_EQ(testing_support::Lines(usage).back(), "Report problems at <https://github.com/zovavere/coder/issues>.");

  const CommandLine version = Parse({"--version"});
  EXPECT_EQ(version.command, Command::answer);
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.output.rfind("zovavere-coder 1.1b\nCopyright (C) 2026 ", 0), 0u) << version.output;
  EXPECT_NE(version.output.find("License MIT"), std::string::npos);
  EXPECT_EQ(Parse({"code", "--version"}).output, version.output);
}

TEST(CommandLine, RefusesWhatItDoesNotKnowWithOneLineTheHintAndStatus2) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  // The cases pin down the finer rules as well. An empty value, as in --help=, still counts as an
  // argument. The extension must be four characters with the dot first: .md is too short, and txt2
  // has the length but no dot. Some options go only with the file name -, and a pair that
  // contradicts itself is refused rather than settled by the last one given.
  const Case cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"--host"}, "option '--host' requires an argument"},
      {{"--snapshots"}, "option '--snapshots' requires an argument"},
      {{"--host=tv"}, "unknown host 'tv' (window, terminal or stream)"},
      {{"--no-opening=yes"}, "option '--no-opening' doesn't allow an argument"},
      {{"--help=x"}, "option '--help' doesn't allow an argument"},
      {{"code", "--help=", "a.txt"}, "option '--help' doesn't allow an argument"},
      {{"notes.txt"}, "unknown command 'notes.txt'"},
      {{"code"}, "'code' needs at least one FILE"},
      {{"decode", "--"}, "'decode' needs at least one FILE"},
      {{"code", "--v1.1", "a.txt"}, "--v1.1 is for 'decode -' (code codes to v1.1 without it)"},
      {{"decode", "--extension=.md", "-"}, "--extension is for 'code -'"},
      {{"decode", "--v1.0", "--v1.1", "-"}, "--v1.0 and --v1.1 exclude each other"},
      {{"code", "-a", "-f", "a.txt"}, "--append and --force exclude each other"},
      {{"code", "--v1.0", "--extension=.bas", "-"}, "--extension is for v1.1 code (v1.0 code records none)"},
      {{"code", "--extension=.md", "-"}, "--extension takes a dot and three characters, as .txt, not '.md'"},
      {{"code", "--extension=txt2", "-"}, "--extension takes a dot and three characters, as .txt, not 'txt2'"},
      {{"code", "--extension"}, "option '--extension' requires an argument"},
      {{"code", "a.txt", "--fast"}, "unrecognized option '--fast'"},
      {{"--no-opening", "code", "a.txt"},
       "--host, --snapshots and --no-opening are for the full-screen program, not 'code'"},
  };
  for (const Case& c : cases) {
    const CommandLine answer = Parse(c.arguments);
    EXPECT_EQ(answer.command, Command::answer) << c.line;
    EXPECT_EQ(answer.exitStatus, 2) << c.line;
    EXPECT_EQ(answer.output, "") << c.line;
    // The whole error text is compared, so a second message or a missing hint fails the case.
    EXPECT_EQ(answer.errorOutput, "zovavere-coder: " + c.line + "\n" + kTryHelp);
  }
}

TEST(CommandLine, ReadsTheFullScreenOptions) {
  const CommandLine plain = Parse({});
  EXPECT_EQ(plain.command, Command::fullScreen);
  // Host and snapshots stay unset when not given, which is how RunOptionsOf can tell that the
  // environment may supply them.
  EXPECT_TRUE(plain.opening);
  EXPECT_FALSE(plain.host);
  EXPECT_FALSE(plain.snapshots);

  // A value may follow its option after an equals sign or as the next argument; both forms are
  // used here.
  const CommandLine all = Parse({"--host=terminal", "--snapshots", "shots", "--no-opening"});
  EXPECT_EQ(all.command, Command::fullScreen);
  EXPECT_FALSE(all.opening);
  EXPECT_EQ(all.host, "terminal");
  EXPECT_EQ(all.snapshots, "shots");
  EXPECT_EQ(Parse({"--host", "window", "--"}).host, "window");

  // The run's options: the command line's, else the user's environment variables, which the
  // options leave as they were.
  setenv("ZOVAVERE_HOST", "window", 1);
  // Removed in case the surrounding environment sets it; the empty snapshot directory expected
  // below depends on that.
  unsetenv("ZOVAVERE_SNAPSHOTS");
  const base::RunOptions hostGiven = app::RunOptionsOf(Parse({"--host=stream"}));
  EXPECT_EQ(hostGiven.host, "stream");
  EXPECT_EQ(hostGiven.snapshotDirectory, "");
  setenv("ZOVAVERE_SNAPSHOTS", "shots", 1);
  // Each setting is resolved by itself: the snapshot directory comes from the option here, while
  // the host still comes from the environment.
  const base::RunOptions snapshotsGiven = app::RunOptionsOf(Parse({"--snapshots=pictures"}));
  EXPECT_EQ(snapshotsGiven.host, "window");
  EXPECT_EQ(snapshotsGiven.snapshotDirectory, "pictures");
  EXPECT_EQ(app::RunOptionsOf(Parse({})).snapshotDirectory, "shots");
  EXPECT_STREQ(std::getenv("ZOVAVERE_HOST"), "window");
  EXPECT_STREQ(std::getenv("ZOVAVERE_SNAPSHOTS"), "shots");
  // The variables belong to the whole process, so leaving them set would reach tests that run
  // later in it.
  unsetenv("ZOVAVERE_HOST");
  unsetenv("ZOVAVERE_SNAPSHOTS");
}

TEST(CommandLine, ReadsTheBatchCommandsAndTheirFiles) {
  struct Case {
    std::vector<std::string> arguments;
    Command command;
    std::vector<std::string> files;
  };
  // An option may stand between files and still applies to all of them. After -- everything is a
  // file name, even --v1.0, but a -- in front of the command leaves the command to be read. An
  // empty name passes the parser; it is the batch that refuses it.
  const Case cases[] = {
      {{"code", "a.txt", "b.txt"}, Command::code, {"a.txt", "b.txt"}},
      {{"code", "--v1.0", "a.txt"}, Command::codeV10, {"a.txt"}},
      {{"code", "a.txt", "--v1.0", "b.txt"}, Command::codeV10, {"a.txt", "b.txt"}},
      {{"code", "--", "--v1.0", "-b.txt"}, Command::code, {"--v1.0", "-b.txt"}},
      {{"--", "decode", "x.c11", "y.cod"}, Command::decode, {"x.c11", "y.cod"}},
      {{"decode", ""}, Command::decode, {""}},
      {{"decode", "-"}, Command::decode, {"-"}},
  };
  for (const Case& c : cases) {
    const CommandLine batch = Parse(c.arguments);
    EXPECT_EQ(batch.command, c.command) << c.arguments[1];
    EXPECT_EQ(batch.files, c.files) << c.arguments[1];
  }
}

TEST(CommandLine, ReadsTheBatchOptions) {
  const CommandLine plain = Parse({"code", "a.txt"});
  EXPECT_EQ(plain.batch.existing, app::ExistingOutput::refuse);
  EXPECT_FALSE(plain.batch.quiet);
  EXPECT_EQ(plain.batch.extension, ".txt");
  EXPECT_EQ(plain.batch.dataCode, app::DataCode::byTheData);

  EXPECT_EQ(Parse({"code", "-a", "a.txt"}).batch.existing, app::ExistingOutput::append);
  EXPECT_EQ(Parse({"decode", "a.c11", "--force"}).batch.existing, app::ExistingOutput::replace);
  EXPECT_TRUE(Parse({"code", "--quiet", "a.txt"}).batch.quiet);
  // Options that are accepted together must not disturb each other, so both values are checked on
  // one parsed line.
  const CommandLine filter = Parse({"code", "-q", "--extension=.bas", "-"});
  EXPECT_TRUE(filter.batch.quiet);
  EXPECT_EQ(filter.batch.extension, ".bas");
  EXPECT_EQ(Parse({"decode", "--v1.1", "-"}).batch.dataCode, app::DataCode::v11);
  // For decoding, --v1.0 keeps the command and sets only dataCode, whereas for coding the same
  // option changes the command to codeV10.
  const CommandLine v10 = Parse({"decode", "--v1.0", "-"});
  EXPECT_EQ(v10.command, Command::decode);
  EXPECT_EQ(v10.batch.dataCode, app::DataCode::v10);
}

// What a stream given to the batch received.
class Captured {
 public:
  // Opens a stream that writes into memory it allocates itself, and that updates data_ and size_
  // through the pointers given here.
  Captured() : stream_(open_memstream(&data_, &size_)) {}
  ~Captured() {
    // The stream is closed before its buffer is freed, because closing still writes to the buffer
    // and sets both variables. The buffer belongs to the caller after that.
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(data_);
  }
  std::FILE* stream() { return stream_; }
  std::string text() {
    // data_ and size_ are only up to date after a flush or a close; without this the text could
    // lack what was written last.
    std::fflush(stream_);
    return std::string(data_, size_);
  }

 private:
  // These two must stay declared before stream_. Members are initialised in the order of
  // declaration, so placed after it their initialisers would overwrite what open_memstream had
  // stored.
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

struct BatchRun {
  int status = 0;
  std::string output;
  std::string errors;
  int displayOpenings = 0;
};

// A batch on the test host, whose clock stands at a fixed time of day (the generator's seed).
BatchRun RunBatch(Command command, const std::vector<std::string>& files,
                  const std::function<void(host::TestHost&)>& prepare = {}, app::BatchOptions options = {}) {
  host::TestHost host;
  host.clock = {10, 20, 30, 40};
  // Runs before the program starts, so that a test can set up events on the host, such as a quit
  // at a given time.
  if (prepare) prepare(host);
  Captured output, errors;
  BatchRun run;
  // The batch's result goes to EndProgram and so becomes the status of the run. A quit that comes
  // earlier ends the program with its own status instead, and the batch never returns one.
  run.status = testing_support::RunOnTestHost(
      host, [&] { services::EndProgram(app::RunBatch(command, files, options, output.stream(), errors.stream(), nullptr)); });
  run.output = output.text();
  run.errors = errors.text();
  run.displayOpenings = host.displayOpenings;
  return run;
}

class Batch : public testing_support::InTemporaryDirectory {
 protected:
  // Creates the directory below the current one and enters it. Each call needs its Up, or the next
  // directory would be made inside this one.
  static void InDirectory(const std::string& name) {
    std::filesystem::create_directories(name);
    std::filesystem::current_path(name);
  }
  static void Up() { std::filesystem::current_path(".."); }
};

// The first text holds an empty line, a tab and a last line without its end, so decoding returns
// it with one line end more. The second ends properly and comes back unchanged.
const std::string kTextA = "Hello, world\r\n\r\nTabs\tand ~ tildes\r\nlast line without an end";
const std::string kTextC = "A second file\r\nof two lines\r\n";

TEST_F(Batch, AMissingFileInTheMiddleGivesOneErrorLineAndTheOthersAsTheMenuWritesThem) {
  struct Case {
    Command command;
    const char* menuChoice;
    const char* extension;
  };
  // The menu and the batch each get their own directory, as both write outputs with the same
  // names.
  for (const Case c : {Case{Command::code, "1", ".c11"}, Case{Command::codeV10, "3", ".cod"}}) {
    // The menu, started without the opening so that it seeds the generator from the same clock
    // and draws nothing before the first file. The missing file draws nothing either, so the
    // menu needs only the two files that exist.
    InDirectory(std::string("menu") + c.menuChoice);
    WriteBytes("a.txt", kTextA);
    WriteBytes("c.txt", kTextC);
    host::TestHost menu;
    menu.clock = {10, 20, 30, 40};
    // Typed input for choice 1 is 1, a.txt, a key, 1, c.txt, a key, and 5 to leave. The x answers
    // the prompt that closes each operation.
    menu.type(std::string(c.menuChoice) + "\na.txt\nx" + c.menuChoice + "\nc.txt\nx5\n");
    ASSERT_EQ(testing_support::RunOnTestHost(menu, app::RunFrontEndWithoutOpening), 0);
    const std::string menuA = ReadBytes(std::string("a") + c.extension);
    const std::string menuC = ReadBytes(std::string("c") + c.extension);
    // The title bar as the first line of the transcript shows that no opening came before it.
    ASSERT_EQ(testing_support::Lines(menu.transcript).at(0),
              testing_support::TitleBarText(29, "Zovavere Coder V1.1b", 29));
    Up();

    InDirectory(std::string("batch") + c.menuChoice);
    WriteBytes("a.txt", kTextA);
    WriteBytes("c.txt", kTextC);
    const BatchRun run = RunBatch(c.command, {"a.txt", "missing.txt", "c.txt"});
    EXPECT_EQ(run.status, 53);
    EXPECT_EQ(run.output, std::string("a") + c.extension + "\nc" + c.extension + "\n");
    EXPECT_EQ(run.errors, "zovavere-coder: missing.txt: File not found (error 53): No such file or directory\n");
    EXPECT_EQ(ReadBytes(std::string("a") + c.extension), menuA);
    // For v1.1 code this also checks that the generator runs on from file to file: the second file
    // must be coded from the state the first one left, as in the menu, not from a fresh seed.
    EXPECT_EQ(ReadBytes(std::string("c") + c.extension), menuC);
    EXPECT_FALSE(std::filesystem::exists(std::string("missing") + c.extension));
    EXPECT_EQ(run.displayOpenings, 0);
    Up();
  }
}

TEST_F(Batch, DecodesByTheNameAndRefusesWhatTheNameDoesNotTell) {
  WriteBytes("a.txt", kTextA);
  WriteBytes("c.txt", kTextC);
  ASSERT_EQ(RunBatch(Command::code, {"a.txt"}).status, 0);
  ASSERT_EQ(RunBatch(Command::codeV10, {"c.txt"}).status, 0);
  // The decoder writes these same names, and would refuse them if the sources were still there.
  std::filesystem::remove("a.txt");
  std::filesystem::remove("c.txt");
  // The first line of a v1.1 file records the extension, and this one lacks its dot.
  WriteBytes("bad.c11", "txt\r\n 0\r\n\r\n");

  // The endings are matched in lower case only, so C.COD is refused while c.cod is decoded, and
  // the good files are done in spite of the failures between them.
  const BatchRun run = RunBatch(Command::decode, {"a.c11", "notes.txt", "bad.c11", "C.COD", "c.cod"});
  EXPECT_EQ(run.status, 1);  // the first failure is a refusal
  EXPECT_EQ(run.output, "a.txt\nc.txt\n");
  EXPECT_EQ(run.errors,
            "zovavere-coder: notes.txt: the name must end in .c11 (v1.1 code) or .cod (v1.0 code)\n"
            "zovavere-coder: bad.c11: not a valid v1.1 .c11 file\n"
            "zovavere-coder: C.COD: the name must end in .c11 (v1.1 code) or .cod (v1.0 code)\n");
  // The decoder's last line has the line end the coder's reading gave it.
  EXPECT_EQ(ReadBytes("a.txt"), kTextA + "\r\n");
  EXPECT_EQ(ReadBytes("c.txt"), kTextC);
  EXPECT_FALSE(std::filesystem::exists("bad.txt"));
}

TEST_F(Batch, TakesTheNamesAsTheFileSystemHasThem) {
  // Each name reaches the file system with its own bytes, and so does the output named from
  // it: characters code page 437 lacks, a byte that is no UTF-8, the pictures of control codes
  // and the control bytes themselves, a comma and quotes.
  const std::vector<std::string> names = {
      "caf\xC3\xA9.txt", "\xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC.txt", "caf\xC3.txt",
      "smile\xE2\x98\xBA.txt", "smile\x01.txt", "house\xE2\x8C\x82.txt", "house\x7F.txt",
      "Smith, \"John\" [x]\\y.txt"};
  std::string expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Each file gets a different number of letters, so outputs that were mixed up would show.
    // Names such as the smiling face and control byte 1 are one character in code page 437; if the
    // names passed through it, two files would fall together.
    WriteBytes(names[i], std::string(i + 1, 'a') + "\r\n");
    expected += names[i].substr(0, names[i].size() - 4) + ".cod\n";
  }
  const BatchRun run = RunBatch(Command::codeV10, names);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, expected);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string output = names[i].substr(0, names[i].size() - 4) + ".cod";
    // The letter a is 97, and v1.0 code adds 128, which gives 225, or E1 in hexadecimal.
    EXPECT_EQ(ReadBytes(output), std::string(i + 1, '\xE1') + "\r\n") << output;
  }
}

TEST_F(Batch, WarnsOfAnExtensionThatDecodingWouldNotGiveBack) {
  WriteBytes("README", "read me\r\n");
  const std::string japanese = "notes.\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // three characters after the dot
  WriteBytes(japanese, "x\r\n");
  const BatchRun run = RunBatch(Command::code, {"README", japanese});
  EXPECT_EQ(run.status, 0);
  // Naming the output drops four characters, not four bytes: README becomes RE, and the dot with
  // three Japanese characters goes as a whole although it takes ten bytes.
  EXPECT_EQ(run.output, "RE.c11\nnotes.c11\n");
  // A warning leaves the status at 0. The question marks are split over two literals because two
  // of them followed by a single quote form a trigraph in older C++.
  EXPECT_EQ(run.errors,
            "zovavere-coder: README: warning: records ADME as its extension, which decoding refuses (the name's last "
            "four characters are recorded, and must begin with a dot); name it with an extension, as README.txt\n"
            "zovavere-coder: " + japanese + ": warning: records '.??" "?' as its extension, for "
            ".\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E, whose characters code page 437 does not have\n");
}

TEST_F(Batch, ARunTimeErrorClosesTheFilesOfItsFileBeforeTheNextAndLeavesNoOutput) {
  // v1.0 cannot code a code beyond 127: error 5 on the second line, after the first was
  // written. Were file 1 still open, the same name again would give error 55.
  WriteBytes("high.txt", "fine\r\n\xC8\r\nnever\r\n");
  const BatchRun run = RunBatch(Command::codeV10, {"high.txt", "high.txt", "", "ab"});
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors,
            "zovavere-coder: high.txt: line 2: code 200 cannot be coded by v1.0 code (error 5)\n"
            "zovavere-coder: high.txt: line 2: code 200 cannot be coded by v1.0 code (error 5)\n"
            "zovavere-coder: '': an empty name names no file\n"
            "zovavere-coder: ab: Illegal function call (error 5): the name is shorter than four characters, which "
            "naming the output drops\n");
  // The output begun for the first line is removed after the error. Had it stayed, the second
  // high.txt would have been refused because its output exists, instead of giving the same error
  // again.
  EXPECT_FALSE(std::filesystem::exists("high.cod"));
}

TEST_F(Batch, NamesTheLineAndTheCodeThatCannotBeCodedOrDecoded) {
  WriteBytes("v11.txt", "fine\r\nstill fine \xFF\r\n");  // no difference takes 255 within 0-255
  // 250 takes differences 1 to 5, and each makes one of 10, 5, 8 and 9 a 10 or a 13.
  WriteBytes("mixed.txt", "ok\r\n\x0A\x05\x08\x09\xFA\r\n");
  // E6 is 230, which decodes to 102, the letter f, so the first line passes; 65 less 128 falls
  // below 0 and stops the second.
  WriteBytes("low.cod", "\xE6\r\nA\r\n");                  // v1.0 code has nothing below 128
  const BatchRun coded = RunBatch(Command::code, {"v11.txt", "mixed.txt"});
  // In mixed.txt every difference that 250 allows is ruled out by another code: 1 makes 9 a 10, 2
  // makes 8 a 10, 3 makes 10 a 13, 4 makes 9 a 13 and 5 makes 5 a 10.
  EXPECT_EQ(coded.errors,
            "zovavere-coder: v11.txt: line 2: code 255 cannot be coded by v1.1 code (error 5)\n"
            "zovavere-coder: mixed.txt: line 2: code 250 cannot be coded by v1.1 code beside the line's codes below "
            "26 (error 5)\n");
  const BatchRun decoded = RunBatch(Command::decode, {"low.cod"});
  EXPECT_EQ(decoded.errors, "zovavere-coder: low.cod: line 2: code 65 cannot be decoded by v1.0 code (error 5)\n");
  EXPECT_FALSE(std::filesystem::exists("v11.c11"));
  EXPECT_FALSE(std::filesystem::exists("low.txt"));
}

TEST_F(Batch, RefusesAnExistingOutputButAddsToWhatItWroteItself) {
  // Two codings in one .c11 file (--append), both recording .txt: the second part of the
  // decoding goes after the first, in the output the same FILE has just written.
  WriteBytes("a.txt", kTextC);
  app::BatchOptions append;
  append.existing = app::ExistingOutput::append;
  ASSERT_EQ(RunBatch(Command::code, {"a.txt"}).status, 0);
  ASSERT_EQ(RunBatch(Command::code, {"a.txt"}, {}, append).status, 0);
  const BatchRun refused = RunBatch(Command::decode, {"a.c11"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errors, "zovavere-coder: a.txt: exists; --append adds to it, --force replaces it\n");
  // The refusal must come before anything is written, so the source is still as it was.
  EXPECT_EQ(ReadBytes("a.txt"), kTextC);

  std::filesystem::remove("a.txt");
  const BatchRun decoded = RunBatch(Command::decode, {"a.c11"});
  EXPECT_EQ(decoded.status, 0) << decoded.errors;
  EXPECT_EQ(decoded.output, "a.txt\n");
  EXPECT_EQ(ReadBytes("a.txt"), kTextC + kTextC);

  app::BatchOptions force;
  force.existing = app::ExistingOutput::replace;
  const BatchRun replaced = RunBatch(Command::decode, {"a.c11"}, {}, force);
  EXPECT_EQ(replaced.status, 0) << replaced.errors;
  // Replacing applies once per FILE: the old output goes, then the second part is added to the
  // first. Replacing at each part would leave the text once, and plain appending would leave it
  // four times.
  EXPECT_EQ(ReadBytes("a.txt"), kTextC + kTextC);
}

TEST_F(Batch, EndsWithTheStatusOfTheFirstFailedFile) {
  WriteBytes("high.txt", "\xC8\r\n");  // error 5: v1.0 cannot code a code beyond 127
  WriteBytes("a.txt", kTextA);
  struct Case {
    std::vector<std::string> files;
    int status;
  };
  const Case cases[] = {
      {{"missing.txt", "a.txt", "high.txt"}, 53},
      {{"high.txt", "missing.txt"}, 5},
      {{"", "high.txt", "missing.txt"}, 1},  // a refusal (no name) is status 1
      {{"a.txt", "missing.txt", ""}, 53},
  };
  for (const Case& c : cases) {
    // Without this, the a.cod written in the first case would turn the last case's status from 53
    // into 1.
    std::filesystem::remove("a.cod");  // an output that exists would be refused
    EXPECT_EQ(RunBatch(Command::codeV10, c.files).status, c.status) << c.files[0] << " first";
  }
}

TEST_F(Batch, AQuitDuringAFileEndsTheRunWithItsStatus) {
  WriteBytes("a.txt", kTextA);
  ASSERT_EQ(RunBatch(Command::code, {"a.txt"}).status, 0);
  std::filesystem::copy_file("a.c11", "b.c11");
  std::filesystem::remove("a.txt");
  // The decoder's one-second pause runs on virtual time; the quit comes in the middle of it.
  const BatchRun run =
      RunBatch(Command::decode, {"a.c11", "b.c11"}, [](host::TestHost& host) { host.quitAt(500000, 143); });
  EXPECT_EQ(run.status, 143);
  // The quit comes before the name is reported, although the decoded file is already complete, and
  // the second file is never started.
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(ReadBytes("a.txt"), kTextA + "\r\n");
  EXPECT_FALSE(std::filesystem::exists("b.txt"));
}

}  // namespace
