// The file service: the reading rules byte by byte, the append position, the name rules of this
// host and the error numbers of host failures.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/test/test_host.h"
#include "services/files.h"
#include "services/platform.h"
#include "services/program.h"
#include "tests/file_size_limit.h"
#include "tests/harness.h"
#include "tests/temp_directory.h"

namespace {

using namespace services;
using namespace std::string_literals;
using testing_support::ErrorOf;
using testing_support::FileSizeLimit;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

std::vector<std::string> ReadAllLines(const std::string& path) {
  OpenFile(path, 1, ForReading);
  std::vector<std::string> lines;
  while (!AtEnd(1)) lines.emplace_back(ReadLine(1));
  EXPECT_EQ(ErrorOf([] { ReadLine(1); }), 62) << "a read past the last line";
  CloseFile(1);
  return lines;
}

// Two files written in different ways hold the same bytes, and enough of them to have crossed
// many buffers; both are removed for the next buffer size.
void ExpectSameLargeFiles(const char* first, const char* second, std::size_t bufferSize) {
  const std::string bytes = ReadBytes(first);
  EXPECT_TRUE(bytes == ReadBytes(second)) << "buffer " << bufferSize;
  EXPECT_GT(bytes.size(), 100000u);
  std::filesystem::remove(first);
  std::filesystem::remove(second);
}

// Every test runs in a fresh directory of its own, with no file open.
using Files = testing_support::InTemporaryDirectory;

struct ReadingCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST_F(Files, ReadsLinesByTheByteRules) {
  std::string everyOrdinaryCode;
  for (int code = 1; code < 256; ++code) {
    if (code != 10 && code != 13 && code != 26) everyOrdinaryCode += static_cast<char>(code);
  }
  const ReadingCase cases[] = {
      {"CR LF ends a line", "one\r\ntwo\r\n", {"one", "two"}},
      {"CR alone ends a line", "a\rb", {"a", "b"}},
      {"a last line without a line end", "a\r\nlast", {"a", "last"}},
      {"LF is stored, never a line end", "a\nb\r\n", {"a\nb"}},
      {"LF-only lines are one line", "a\nb\nc\n", {"a\nb\nc\n"}},
      {"a CR directly after LFs is stored", "a\n\rb\r\n", {"a\n\rb"}},
      {"a further CR ends the line", "a\n\n\r\rb", {"a\n\n\r", "b"}},
      {"a dropped 0 between LF and CR", "a\n\0\rb"s, {"a\n", "b"}},
      {"0 is dropped", "a\0b\r\n"s, {"ab"}},
      {"26 ends the content", "a\x1a" "b\r\nc\r\n", {"a"}},
      {"26 right after CR", "a\r\x1a" "b", {"a"}},
      {"26 after CR LF", "a\r\n\x1a\r\n", {"a"}},
      {"26 first", "\x1a" "abc\r\n", {}},
      {"an empty file", "", {}},
      {"CR CR LF gives an empty line", "a\r\r\nb", {"a", "", "b"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"a CR followed by other text", "a\rx\r\n", {"a", "x"}},
      {"every other code is stored", everyOrdinaryCode + "\r\n", {everyOrdinaryCode}},
  };
  for (const ReadingCase& test : cases) {
    WriteBytes("in.txt", test.bytes);
    EXPECT_EQ(ReadAllLines("in.txt"), test.lines) << test.what;
  }
}

// Ordinary text is scanned many bytes at a time: each special byte must be found wherever it
// stands in a line, short or long, with few or many bytes after it.
TEST_F(Files, SpecialBytesAreFoundAtEveryPlaceOfALine) {
  for (const std::string& tail : {"t"s, "tail" + std::string(70, 'z')}) {
    for (std::size_t at = 0; at <= 200; ++at) {
      const std::string before(at, 'x');
      const struct {
        char special;
        std::vector<std::string> lines;
      } cases[] = {
          {'\r', {before, tail}},
          {'\n', {before + "\n" + tail}},
          {'\0', {before + tail}},
          {'\x1a', at == 0 ? std::vector<std::string>{} : std::vector<std::string>{before}},
      };
      for (const auto& test : cases) {
        WriteBytes("in.txt", before + test.special + tail + "\r\n");
        ASSERT_EQ(ReadAllLines("in.txt"), test.lines)
            << "code " << int{test.special} << " after " << at << ", " << tail.size() << " after it";
      }
    }
  }
}

// ReadLine keeps its line in the open file: a copy the caller took stays as it was while
// longer, shorter and empty lines follow.
TEST_F(Files, TheCallersCopyOfALineOutlivesTheNextReads) {
  const std::string longLine(5000, 'L');
  WriteBytes("in.txt", "short\r\n" + longLine + "\r\nmi\0d\r\n\r\nend"s);
  OpenFile("in.txt", 1, ForReading);
  const Text first(ReadLine(1));
  const Text second(ReadLine(1));
  const Text third(ReadLine(1));
  const Text fourth(ReadLine(1));
  const std::string_view last = ReadLine(1);
  EXPECT_EQ(first, "short");
  EXPECT_EQ(second, longLine);
  EXPECT_EQ(third, "mid");
  EXPECT_EQ(fourth, "");
  EXPECT_EQ(last, "end");
  EXPECT_TRUE(AtEnd(1));
}

#ifndef NDEBUG
// A view of a line kept past the next read, end test or closing of its file is refused in a
// debug build; one read of another file leaves it alone.
using FilesDeathTest = Files;
TEST_F(FilesDeathTest, AViewOfALineIsCheckedAtEveryUse) {
  WriteBytes("in.txt", "one\r\ntwo\r\nthree\r\n");
  WriteBytes("other.txt", "other\r\n");
  OpenFile("in.txt", 1, ForReading);
  OpenFile("other.txt", 2, ForReading);
  const LineView first = ReadLine(1);
  EXPECT_EQ(ReadLine(2), "other");
  EXPECT_EQ(first, "one");
  const std::function<void(const LineView&)> uses[] = {
      [](const LineView&) { ReadLine(1); },
      [](const LineView&) { AtEnd(1); },
      [](const LineView&) { CloseFile(1); },
  };
  for (const auto& use : uses) {
    EXPECT_DEATH(
        {
          const LineView line = ReadLine(1);
          use(line);
          (void)line.size();
        },
        "used after");
  }
}
#endif

TEST_F(Files, LineEndsAcrossTheBufferBoundary) {
  // Two lines of 32,765 characters fill the buffer to two bytes short of its end.
  const std::string filler = std::string(32765, 'y') + "\r\n";
  const std::size_t fillerSize = limits::kFileBufferSize - 2;
  std::string lead;
  while (lead.size() < fillerSize) lead += filler;
  lead.resize(fillerSize);
  ASSERT_EQ(lead.substr(lead.size() - 2), "\r\n");
  const std::vector<std::string> fillerLines(lead.size() / filler.size(), filler.substr(0, 32765));

  // "a" at the buffer's last byte but one, then CR as its last byte: the LF is the next buffer's first.
  WriteBytes("in.txt", lead + "a\r\nb");
  std::vector<std::string> expected = fillerLines;
  expected.insert(expected.end(), {"a", "b"});
  EXPECT_EQ(ReadAllLines("in.txt"), expected);

  // LF as the buffer's last byte, and the CR that follows it first in the next.
  WriteBytes("in.txt", lead + "a\n\rb");
  expected = fillerLines;
  expected.push_back("a\n\rb");
  EXPECT_EQ(ReadAllLines("in.txt"), expected);
}

TEST_F(Files, LinesUpTo32767CharactersComeBackWholeLongerOnesRaise5) {
  const std::string longest(32767, 'x');
  WriteBytes("in.txt", longest + "\r\n" + longest + "z\r\n");
  OpenFile("in.txt", 1, ForReading);
  EXPECT_EQ(ReadLine(1), longest);
  EXPECT_EQ(ErrorOf([] { ReadLine(1); }), 5);
  CloseFile(1);

  // The same when the whole line and its line end arrive in one read.
  WriteBytes("in.txt", longest + "z\r\n");
  OpenFile("in.txt", 1, ForReading);
  EXPECT_EQ(ErrorOf([] { ReadLine(1); }), 5);
}

TEST_F(Files, AppendingWritesCrLfAfterTheLastLineOrOverEndMarkPadding) {
  // A new file is created; a second opening adds after what the first wrote.
  for (const char* pair : {"first", "second"}) {
    OpenFile("out.txt", 2, ForAppending);
    WriteLine(2, std::string(pair) + " 1");
    WriteLine(2, std::string(pair) + " 2");
    CloseFile(2);
  }
  EXPECT_EQ(ReadBytes("out.txt"), "first 1\r\nfirst 2\r\nsecond 1\r\nsecond 2\r\n");

  struct AppendCase {
    const char* what;
    std::string before;
    std::string after;  // once "xyz" is written
  };
  const std::string farMark = std::string(1, '\x1a') + std::string(200, 'z');
  const std::string marks128(128, '\x1a');
  const std::string textAfterMark = "line one\r\n\x1a line two, after the end mark\r\nline three\r\n";
  const AppendCase cases[] = {
      {"an empty file", "", "xyz\r\n"},
      {"a file ending in 26", "abc\x1a", "abcxyz\r\n"},
      {"padding of 26s is written over", "ab\x1a\x1a\x1a", "abxyz\r\n"},
      {"padding longer than the line stays after it", "ab" + std::string(10, '\x1a'),
       "abxyz\r\n" + std::string(5, '\x1a')},
      {"text after a 26 is kept: the line goes after it", "abc\x1a" "DEFGHIJ", "abc\x1a" "DEFGHIJxyz\r\n"},
      {"lines after a 26 are kept", textAfterMark, textAfterMark + "xyz\r\n"},
      {"only the first 26 counts", "ab\x1a" "c\x1a\x1a", "ab\x1a" "c\x1a\x1axyz\r\n"},
      {"a 26 128 bytes from the end is looked at", "abc" + marks128, "abcxyz\r\n" + marks128.substr(5)},
      {"a 26 129 bytes from the end is not", "abc\x1a" + marks128, "abc\x1a" "xyz\r\n" + marks128.substr(5)},
      {"26 further back than 128 bytes", farMark, farMark + "xyz\r\n"},
  };
  for (const AppendCase& test : cases) {
    WriteBytes("out.txt", test.before);
    OpenFile("out.txt", 2, ForAppending);
    WriteLine(2, "xyz");
    CloseFile(2);
    EXPECT_EQ(ReadBytes("out.txt"), test.after) << test.what;
  }
}

TEST_F(Files, WritesEveryCodeUnchangedAndBuffersThroughLargeFiles) {
  std::string everyCode;
  for (int code = 0; code < 256; ++code) everyCode += static_cast<char>(code);
  OpenFile("out.txt", 2, ForAppending);
  std::string expected;
  for (int line = 0; line < 1000; ++line) {
    WriteLine(2, everyCode);
    expected += everyCode + "\r\n";
  }
  CloseFile(2);
  EXPECT_EQ(ReadBytes("out.txt"), expected);
  // Read back, the 13, 10, 26 and 0 in it give other lines than were written.
  EXPECT_EQ(ReadAllLines("out.txt"), (std::vector<std::string>{everyCode.substr(1, 12), everyCode.substr(14, 12)}));
}

TEST_F(Files, NameRulesOfThisHost) {
  std::filesystem::create_directory("sub");
  WriteBytes("plain", "");
  // Parts of one letter: "p/p/.../p".
  auto pathOfLength = [](std::size_t length) {
    std::string path;
    while (path.size() < length) path += path.size() % 2 == 0 ? 'p' : '/';
    return path;
  };
  struct NameCase {
    std::string name;
    int error;
  };
  const NameCase cases[] = {
      {"", 52},
      {"lpt1:x", 68},
      {"KYBD:", 68},
      {"Com2:report", 68},
      {"cons:", 68},
      {"lpt1", 0},
      {"report.v2.txt", 0},
      {"a-name-far-longer-than-eight.text", 0},
      {"sub\\back.txt", 0},
      {"sub/../up.txt", 0},
      {"./dot.txt", 0},
      {std::string(255, 'n'), 0},
      {std::string(256, 'n'), 64},
      // The byte limits count the UTF-8 form: code 129 (\u00FC) takes two bytes, 205 three.
      {std::string(127, 'n') + "\x81", 0},
      {std::string(254, 'n') + "\x81", 64},
      {std::string(85, '\xCD'), 0},
      {std::string(86, '\xCD'), 64},
      {"\x7F\xFF", 0},
      {pathOfLength(4094) + "\x81", 64},
      {pathOfLength(4096), 64},
      {pathOfLength(4095), 76},
      {"a*b", 64},
      {"a?b", 64},
      {"a\"b", 64},
      {"a+b", 64},
      {"a,b", 64},
      {"a;b", 64},
      {"a<b", 64},
      {"a=b", 64},
      {"a>b", 64},
      {"a[b", 64},
      {"a]b", 64},
      {"a|b", 64},
      {"ab:c", 64},
      {"a\tb", 64},
      {"notes..cod", 64},
      {"sub..x/y", 64},
      {".cod", 64},
      {"..x", 64},
      {"...", 64},
      {"sub/.hidden", 64},
      {"c:file.txt", 76},
      {"C:\\file.txt", 76},
      {"c:a*b", 64},
      {"missing/file.txt", 76},
      {"plain/file.txt", 76},
      {"sub", 75},
      {"sub/", 75},
  };
  for (const NameCase& test : cases) {
    EXPECT_EQ(ErrorOf([&] { OpenFile(test.name, 2, ForAppending); }), test.error) << '"' << test.name << '"';
    CloseFile(2);
  }
  EXPECT_TRUE(std::filesystem::exists("sub/back.txt"));
  EXPECT_TRUE(std::filesystem::exists("up.txt"));

  // Letter case is kept and matters.
  OpenFile("Case.txt", 2, ForAppending);
  WriteLine(2, "upper");
  CloseFile(2);
  OpenFile("case.txt", 2, ForAppending);
  WriteLine(2, "lower");
  CloseFile(2);
  EXPECT_EQ(ReadBytes("Case.txt"), "upper\r\n");
  EXPECT_EQ(ReadBytes("case.txt"), "lower\r\n");
}

TEST_F(Files, TypedNamesReachTheFileSystemAsUtf8) {
  // Typed in code page 437: "Gr\x81\xE1" "e.txt" is "Gr\u00FC\u00DFe.txt".
  WriteBytes("Gr\u00FC\u00DFe.txt", "hallo\r\n");
  EXPECT_EQ(ReadAllLines("Gr\x81\xE1" "e.txt"), std::vector<std::string>{"hallo"});
  struct Spelling {
    std::string typed;
    std::string onDisk;
  };
  const Spelling spellings[] = {
      {"\x9D\x84.cod", "\u00A5\u00E4.cod"},             // one code, one character
      {"sub\\\xCD\xCD", "sub/\u2550\u2550"},          // three-byte characters, '\\' still a separator
      {"\x01\x7F", ""},                                 // codes below 32 are refused as typed
      {"\x7F\xB0", "\u2302\u2591"},
  };
  std::filesystem::create_directory("sub");
  for (const Spelling& test : spellings) {
    const int error = ErrorOf([&] { OpenFile(test.typed, 2, ForAppending); });
    CloseFile(2);
    if (test.onDisk.empty()) {
      EXPECT_EQ(error, 64) << test.typed;
      continue;
    }
    EXPECT_EQ(error, 0) << test.typed;
    EXPECT_TRUE(std::filesystem::exists(test.onDisk)) << test.onDisk;
  }
  // One file under two spellings is still one file for appending.
  OpenFile("Gr\x81\xE1" "e.txt", 1, ForReading);
  EXPECT_EQ(ErrorOf([] { OpenFile("./Gr\x81\xE1" "e.txt", 2, ForAppending); }), 55);
  CloseFile(1);
}

TEST_F(Files, FileNumbersAreCheckedAfterTheNameAndBeforeTheHost) {
  struct NumberCase {
    std::string name;
    int number;
    int error;
  };
  const NumberCase cases[] = {
      {"new.txt", 0, 52}, {"new.txt", 256, 52}, {"new.txt", -1, 5}, {"lpt1:", 0, 52},
      {"a*b", 0, 64},     {"c:x", 0, 52},       {"", 0, 52},
  };
  for (const NumberCase& test : cases) {
    EXPECT_EQ(ErrorOf([&] { OpenFile(test.name, test.number, ForAppending); }), test.error)
        << test.name << " as " << test.number;
  }
  EXPECT_FALSE(std::filesystem::exists("new.txt"));

  WriteBytes("in.txt", "a\r\n");
  OpenFile("in.txt", 1, ForReading);
  EXPECT_EQ(ErrorOf([] { OpenFile("other.txt", 1, ForAppending); }), 55);
  EXPECT_EQ(ErrorOf([] { OpenFile("lpt1:", 1, ForAppending); }), 55);
}

TEST_F(Files, HostFailuresGiveTheirErrorNumbers) {
  std::filesystem::create_directory("sub");
  EXPECT_EQ(ErrorOf([] { OpenFile("missing.txt", 1, ForReading); }), 53);
  EXPECT_EQ(ErrorOf([] { OpenFile("missing/in.txt", 1, ForReading); }), 76);
  EXPECT_EQ(ErrorOf([] { OpenFile("missing/out.txt", 2, ForAppending); }), 76);
  EXPECT_EQ(ErrorOf([] { OpenFile("sub", 1, ForReading); }), 75);
}

// Sets or clears the immutable attribute, which refuses writing even to root.
bool SetImmutable(const char* path, bool on) {
  const int descriptor = open(path, O_RDONLY);
  int flags = 0;
  bool done = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
  close(descriptor);
  return done;
}

// A read-only file: its permission bits, and for root (whom those do not stop) the immutable
// attribute as well.
TEST_F(Files, ReadOnlyFileCannotBeAppendedTo) {
  WriteBytes("locked.txt", "kept\r\n");
  chmod("locked.txt", 0444);
  const bool immutable = geteuid() == 0 && SetImmutable("locked.txt", true);
  if (geteuid() == 0 && !immutable) GTEST_SKIP() << "root, and this file system has no immutable files";
  EXPECT_EQ(ErrorOf([] { OpenFile("locked.txt", 2, ForAppending); }), 75);
  EXPECT_EQ(ReadAllLines("locked.txt"), std::vector<std::string>{"kept"});
  if (immutable) SetImmutable("locked.txt", false);
}

// The two kinds of lock other programs take on a file, and a classic record lock, which the
// kernel weighs against the open-file-description kind.
enum class LockKind { flockShared, flockExclusive, descriptionRead, descriptionWrite, recordWrite };

// Takes the lock on the file through a descriptor of its own, without waiting; -1 when refused.
int HoldLock(const char* path, LockKind kind) {
  const int descriptor = open(path, O_RDWR);
  struct flock whole {};
  whole.l_whence = SEEK_SET;
  whole.l_type = kind == LockKind::descriptionRead ? F_RDLCK : F_WRLCK;
  bool taken = false;
  switch (kind) {
    case LockKind::flockShared:
    case LockKind::flockExclusive:
      taken = flock(descriptor, (kind == LockKind::flockShared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
      break;
    case LockKind::descriptionRead:
    case LockKind::descriptionWrite:
      taken = fcntl(descriptor, F_OFD_SETLK, &whole) == 0;
      break;
    case LockKind::recordWrite:
      taken = fcntl(descriptor, F_SETLK, &whole) == 0;
      break;
  }
  if (taken) return descriptor;
  close(descriptor);
  return -1;
}

// A lock another holds refuses an opening that conflicts with it: error 70, and nothing written.
TEST_F(Files, AnotherHoldersLockRefusesTheOpeningWith70) {
  struct LockCase {
    const char* what;
    LockKind kind;
    int forReading;
    int forAppending;
  };
  const LockCase cases[] = {
      {"flock, shared", LockKind::flockShared, 0, 70},
      {"flock, exclusive", LockKind::flockExclusive, 70, 70},
      {"fcntl description lock, read", LockKind::descriptionRead, 0, 70},
      {"fcntl description lock, write", LockKind::descriptionWrite, 70, 70},
      {"fcntl record lock, write", LockKind::recordWrite, 70, 70},
  };
  WriteBytes("held.txt", "kept\x1a");
  for (const LockCase& test : cases) {
    for (const FileMode mode : {ForReading, ForAppending}) {
      const int holder = HoldLock("held.txt", test.kind);
      ASSERT_GE(holder, 0) << test.what;
      const int error = ErrorOf([&] { OpenFile("held.txt", 2, mode); });
      if (error == 0 && mode == ForReading) {
        EXPECT_EQ(ReadLine(2), "kept") << test.what;
      }
      CloseFile(2);
      close(holder);
      EXPECT_EQ(error, mode == ForReading ? test.forReading : test.forAppending) << test.what << ", mode " << mode;
      EXPECT_EQ(ReadBytes("held.txt"), "kept\x1a") << test.what;
    }
  }
}

// While a file is open its lock is held: shared for reading (two numbers may read one file),
// exclusive for appending; closing lets it go.
TEST_F(Files, AnOpenFileHoldsItsLockUntilItIsClosed) {
  WriteBytes("in.txt", "a\r\n");
  OpenFile("in.txt", 1, ForReading);
  OpenFile("./in.txt", 3, ForReading);
  const int shared = HoldLock("in.txt", LockKind::flockShared);
  EXPECT_GE(shared, 0) << "a shared lock beside the readers";
  close(shared);
  for (const LockKind kind : {LockKind::flockExclusive, LockKind::descriptionWrite}) {
    EXPECT_EQ(HoldLock("in.txt", kind), -1) << "an exclusive lock while it is read";
  }
  CloseFile(1);
  CloseFile(3);

  OpenFile("out.txt", 2, ForAppending);
  for (const LockKind kind : {LockKind::flockShared, LockKind::flockExclusive, LockKind::descriptionRead}) {
    EXPECT_EQ(HoldLock("out.txt", kind), -1) << "any lock while it is written";
  }
  CloseFile(2);
  for (const LockKind kind : {LockKind::flockExclusive, LockKind::descriptionWrite}) {
    const int holder = HoldLock("out.txt", kind);
    EXPECT_GE(holder, 0) << "a lock once it is closed";
    close(holder);
  }
}

TEST_F(Files, TwoNamesOfOneFileAreTheSameForAppending) {
  std::filesystem::create_directory("sub");
  WriteBytes("in.txt", "a\r\n");
  std::filesystem::create_symlink("in.txt", "link.txt");
  OpenFile("in.txt", 1, ForReading);
  for (const char* name : {"in.txt", "./in.txt", "sub/../in.txt", "sub\\..\\in.txt", "link.txt"}) {
    EXPECT_EQ(ErrorOf([&] { OpenFile(name, 2, ForAppending); }), 55) << name;
  }
  // Reading the same file under a second number is allowed.
  EXPECT_EQ(ErrorOf([] { OpenFile("link.txt", 3, ForReading); }), 0);
  EXPECT_EQ(ReadLine(3), "a");

  // A file no longer there is compared by its path.
  OpenFile("gone.txt", 4, ForAppending);
  std::filesystem::remove("gone.txt");
  EXPECT_EQ(ErrorOf([] { OpenFile("sub/../gone.txt", 5, ForAppending); }), 55);
  EXPECT_EQ(ErrorOf([] { OpenFile("other.txt", 5, ForAppending); }), 0);
  // Its directory reached through a link, and ".." after the link taken from where it leads.
  std::filesystem::create_directory("sub/inner");
  std::filesystem::create_directory_symlink("sub/inner", "down");
  OpenFile("sub/gone.txt", 6, ForAppending);
  std::filesystem::remove("sub/gone.txt");
  EXPECT_EQ(ErrorOf([] { OpenFile("down/../gone.txt", 7, ForAppending); }), 55);
  EXPECT_EQ(ErrorOf([] { OpenFile("down/gone.txt", 7, ForAppending); }), 0);
}

TEST_F(Files, FullDiskClosesTheFileThenRaises61) {
  OpenFile("/dev/full", 2, ForAppending);
  WriteLine(2, "buffered");
  EXPECT_EQ(ErrorOf([] { CloseFile(2); }), 61);
  EXPECT_EQ(ErrorOf([] { WriteLine(2, "x"); }), 52) << "the number is free again";

  // A line that overflows the buffer meets the full disk while being written.
  OpenFile("/dev/full", 2, ForAppending);
  EXPECT_EQ(ErrorOf([] { WriteLine(2, std::string(32767, 'x')); WriteLine(2, std::string(32767, 'x')); }), 61);
  EXPECT_EQ(ErrorOf([] { CloseFile(2); }), 0);

  // At the program's end every file is closed; the first error is the one returned.
  OpenFile("good.txt", 1, ForAppending);
  WriteLine(1, "kept");
  OpenFile("/dev/full", 2, ForAppending);
  WriteLine(2, "lost");
  EXPECT_EQ(CloseAllFiles(), 61);
  EXPECT_EQ(ReadBytes("good.txt"), "kept\r\n");
}

// A write that fails part of the way (here at a limit on the file's length, as on a full disk)
// leaves the file at the end of the last whole unit that reached it; what was there at the
// opening stays as it was, end-mark padding written over included. Writes end at unit ends:
// the first buffer of 100-byte lines goes out with 655 of them.
TEST_F(Files, AFailedWriteLeavesOnlyWholeUnits) {
  const std::string line = std::string(98, 'x') + "\r\n";
  const std::string pair = " 57\r\n" + std::string(95, 'y') + "\r\n";
  const std::string padded = "text\r\n" + std::string(100, '\x1a');
  auto repeated = [](const std::string& unit, std::size_t times) {
    std::string bytes;
    while (times-- > 0) bytes += unit;
    return bytes;
  };
  struct CutCase {
    const char* what;
    std::string before;  // the file's bytes before the opening
    rlim_t limit;
    bool pairs;  // each unit a count line kept with its coded line
    std::string after;
  };
  const std::string firstWrite = "old\r\n" + repeated(line, 655);
  const CutCase cases[] = {
      {"lines, the second write cut short", "old\r\n", 5 + 65536 + 50, false, firstWrite},
      {"the limit on the end of the first write", "old\r\n", firstWrite.size(), false, firstWrite},
      {"the limit one byte past it", "old\r\n", firstWrite.size() + 1, false, firstWrite},
      // The second write is refused whole; the first ended with pair 642, pair 643's count
      // line was kept back for the next.
      {"pairs, the second write refused", "", 65536, true, repeated(pair, 642)},
      // Appending starts over the padding; the first write is cut short past the file's
      // length: the padding is put back, and the file is as it was.
      {"padding put back", padded, padded.size() + 50, false, padded},
      {"padding put back, cut short within it", padded, 40, false, padded},
  };
  for (const CutCase& test : cases) {
    WriteBytes("out.txt", test.before);
    int error = 0;
    {
      const FileSizeLimit limit(test.limit);
      OpenFile("out.txt", 2, ForAppending);
      for (int unit = 0; unit < 2000 && error == 0; ++unit) {
        error = ErrorOf([&] {
          if (test.pairs) {
            KeepWithNextLine(2);
            WriteLine(2, " 57");
            WriteLine(2, std::string(95, 'y'));
          } else {
            WriteLine(2, line.substr(0, line.size() - 2));
          }
        });
      }
      if (error == 0) error = ErrorOf([] { CloseFile(2); });
    }
    EXPECT_EQ(error, 61) << test.what;
    EXPECT_EQ(ErrorOf([] { WriteLine(2, "x"); }), 52) << test.what << ": the file is closed";
    const std::string bytes = ReadBytes("out.txt");
    EXPECT_EQ(bytes.size(), test.after.size()) << test.what;
    EXPECT_TRUE(bytes == test.after) << test.what;
  }
}

// Every write ends at the end of a unit, so that the file, looked at between any two calls,
// holds whole lines and pairs only: lines and pairs of many lengths, through many buffers.
TEST_F(Files, EveryWriteEndsAtTheEndOfAUnit) {
  WriteBytes("out.c11", "old\r\n");
  std::set<off_t> unitEnds = {5};
  off_t end = 5;
  std::set<off_t> lengthsSeen;
  OpenFile("out.c11", 2, ForAppending);
  std::uint32_t state = 12345;
  for (int unit = 0; unit < 3000; ++unit) {
    state = state * 1103515245u + 12345u;
    const std::string text((state >> 8) % 700, 'c');
    if (unit % 3 != 0) {
      KeepWithNextLine(2);
      WriteNumberLine(2, static_cast<number>(text.size()));
      end += static_cast<off_t>(std::to_string(text.size()).size() + 3);  // " 123\r\n"
      ASSERT_TRUE(unitEnds.contains(std::filesystem::file_size("out.c11"))) << "after the count line of unit " << unit;
    }
    WriteLine(2, text);
    end += static_cast<off_t>(text.size() + 2);
    unitEnds.insert(end);
    const auto length = static_cast<off_t>(std::filesystem::file_size("out.c11"));
    ASSERT_TRUE(unitEnds.contains(length)) << "after unit " << unit << ", the file's length is " << length;
    lengthsSeen.insert(length);
  }
  CloseFile(2);
  EXPECT_EQ(static_cast<off_t>(std::filesystem::file_size("out.c11")), end);
  EXPECT_GT(lengthsSeen.size(), 10u) << "the writes went out buffer by buffer";
}

// A pair written at once has the bytes, the errors and the unit of its three calls, in buffers
// too small for it, just large enough, and of the usual size.
TEST_F(Files, APairWrittenAtOnceIsItsThreeCalls) {
  WriteBytes("in.txt", "a\r\n");
  OpenFile("in.txt", 1, ForReading);
  for (const std::size_t bufferSize : {std::size_t{24}, std::size_t{100}, std::size_t{0}}) {
    files_testing::SetBufferSize(bufferSize);
    OpenFile("once.c11", 2, ForAppending);
    OpenFile("three.c11", 3, ForAppending);
    std::uint32_t state = 777;
    for (int pair = 0; pair < 2000; ++pair) {
      state = state * 1103515245u + 12345u;
      std::string line((state >> 8) % 90, ' ');
      for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>(32 + (state >> (i % 20)) % 95);
      const std::uint32_t counts[] = {0, 57, 4128642, 9999999, 10000000, 16777217, state};
      const std::uint32_t count = counts[pair % 7];
      const int shift = static_cast<int>(state >> 24) % 129;
      WriteWholeNumberAndShiftedLine(2, count, line, shift);
      KeepWithNextLine(3);
      WriteWholeNumberLine(3, count);
      WriteShiftedLine(3, line, shift);
    }
    // A code beyond 255: error 5, and at the closing nothing of the pair stays.
    EXPECT_EQ(ErrorOf([] { WriteWholeNumberAndShiftedLine(2, 12, "ab\xfa", 10); }), 5);
    EXPECT_EQ(ErrorOf([] {
      KeepWithNextLine(3);
      WriteWholeNumberLine(3, 12);
      WriteShiftedLine(3, "ab\xfa", 10);
    }), 5);
    CloseFile(2);
    CloseFile(3);
    ExpectSameLargeFiles("once.c11", "three.c11", bufferSize);
  }
  files_testing::SetBufferSize(0);
  EXPECT_EQ(ErrorOf([] { WriteWholeNumberAndShiftedLine(1, 1, "a", 1); }), 54);
  EXPECT_EQ(ErrorOf([] { WriteWholeNumberAndShiftedLine(4, 1, "a", 1); }), 52);
}

// The raw bytes come back whole and in order however they are asked for: a few at a time from
// the buffer, or a buffer and more read straight to the caller's bytes, in buffers of several
// sizes; again after a rewind; then 0 at the end, the progress counting every byte taken.
TEST_F(Files, RawBytesComeBackWholeInReadsOfAnySize) {
  std::string bytes;
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>((i * 7 + i / 251) & 0xFF);
  WriteBytes("raw.bin", bytes);
  for (const std::size_t bufferSize : {std::size_t{24}, std::size_t{4096}, std::size_t{0}}) {
    files_testing::SetBufferSize(bufferSize);
    OpenFile("raw.bin", 1, ForReading);
    for (int pass = 0; pass < 2; ++pass) {
      std::string got;
      std::vector<char> into(200000);
      const std::size_t asks[] = {1, 23, 24, 25, 4096, 70000, 65536, 3, 200000};
      for (std::size_t n = 0;; ++n) {
        const std::size_t count = services::ReadBytes(1, into.data(), asks[n % std::size(asks)]);
        if (count == 0) break;
        got.append(into.data(), count);
      }
      EXPECT_TRUE(got == bytes) << "buffer " << bufferSize << ", pass " << pass << ": " << got.size() << " bytes";
      EXPECT_EQ(services::ReadBytes(1, into.data(), into.size()), 0u);
      EXPECT_EQ(ReadProgressOf(1).bytesRead, static_cast<std::int64_t>(bytes.size()));
      RewindFile(1);
    }
    CloseFile(1);
  }
  files_testing::SetBufferSize(0);
}

// Lines handed over with their line ends are their WriteLine calls: the same bytes, and the
// buffers sent out at the same lines (the files' lengths agree after every group), in buffers
// smaller than a line, a little larger and of the usual size; after a kept line too.
TEST_F(Files, EndedLinesAreTheirWriteLineCalls) {
  for (const std::size_t bufferSize : {std::size_t{24}, std::size_t{100}, std::size_t{0}}) {
    files_testing::SetBufferSize(bufferSize);
    OpenFile("group.txt", 2, ForAppending);
    OpenFile("lines.txt", 3, ForAppending);
    std::uint32_t state = 4242;
    for (int group = 0; group < 1500; ++group) {
      if (group % 9 == 0) {
        KeepWithNextLine(2);
        KeepWithNextLine(3);
        WriteLine(2, "kept");
        WriteLine(3, "kept");
      }
      std::string written;
      std::vector<std::size_t> ends;
      for (std::uint32_t n = state % 7; n-- > 0;) {
        state = state * 1103515245u + 12345u;
        std::string line((state >> 8) % (group % 50 == 0 ? 300 : 60), ' ');
        for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<char>((state >> (i % 20)) & 0xFF);
        if (line.size() > 2 && n % 2 == 0) line.replace(1, 2, "\r\n");  // a CR LF of the text, no line end
        WriteLine(3, line);
        written += line + "\r\n";
        ends.push_back(written.size());
      }
      state = state * 1103515245u + 12345u;
      WriteEndedLines(2, written, ends);
      ASSERT_EQ(std::filesystem::file_size("group.txt"), std::filesystem::file_size("lines.txt"))
          << "buffer " << bufferSize << ", group " << group;
    }
    CloseFile(2);
    CloseFile(3);
    ExpectSameLargeFiles("group.txt", "lines.txt", bufferSize);
  }
  files_testing::SetBufferSize(0);
  const std::size_t end[] = {3};
  EXPECT_EQ(ErrorOf([&] { WriteEndedLines(4, "a\r\n", end); }), 52);
}

// A unit begun and not ended (the program's end between a count line and its coded line) is
// not written at the closing: the file ends with the last whole unit.
TEST_F(Files, AnUnfinishedUnitIsNotWrittenAtTheClosing) {
  OpenFile("out.c11", 2, ForAppending);
  WriteLine(2, ".txt");
  KeepWithNextLine(2);
  WriteLine(2, " 57");
  CloseFile(2);
  EXPECT_EQ(ReadBytes("out.c11"), ".txt\r\n");
}

// The host's end (a signal, a closed window) comes only between units. Here the end is asked
// for before the first look, and a count line fills the buffer to its last byte but its line
// end: the look after that buffer must wait for the coded line. Written at once, each count
// line is written as WriteWholeNumberLine writes it: the one that does not fit sends the buffer
// out, and the look after that ends the program before its pair.
TEST_F(Files, TheHostsEndComesBetweenUnits) {
  const std::string coded(1764, 'c');
  struct Way {
    const char* what;
    std::function<void()> writePair;
    int pairsKept;
  };
  const Way ways[] = {
      {"line by line",
       [&] {
         KeepWithNextLine(2);
         WriteLine(2, " 57");
         WriteLine(2, coded);
       },
       38},  // 6 + 37 x 1771 = 65533
      {"at once", [] { WriteWholeNumberAndShiftedLine(2, 57, std::string(1764, 'b'), 1); }, 37},
  };
  for (const Way& way : ways) {
    host::TestHost ending;  // attached for this way only; no file is open when it goes
    ending.quitAt(0, 128 + 15);
    AttachPlatform(ending);
    std::filesystem::remove("out.c11");
    OpenFile("out.c11", 2, ForAppending);
    WriteLine(2, ".txt");
    int status = 0;
    try {
      for (int pair = 0; pair < 100; ++pair) way.writePair();
    } catch (const ProgramEnd& end) {
      status = end.exitStatus;
    }
    EXPECT_EQ(status, 128 + 15) << way.what;
    EXPECT_EQ(CloseAllFiles(), 0) << way.what;
    std::string expected = ".txt\r\n";
    for (int pair = 0; pair < way.pairsKept; ++pair) expected += " 57\r\n" + coded + "\r\n";
    const std::string bytes = ReadBytes("out.c11");
    EXPECT_EQ(bytes.size(), expected.size()) << way.what;
    EXPECT_TRUE(bytes == expected) << way.what;
  }
}

// A named pipe as an output: refused when no one reads it (the program must not become its
// own reader), written to a reader that is there.
TEST_F(Files, ANamedPipeToAppendToNeedsAReader) {
  ASSERT_EQ(mkfifo("pipe.txt", 0600), 0);
  EXPECT_EQ(ErrorOf([] { OpenFile("pipe.txt", 2, ForAppending); }), 68);
  const int reader = open("pipe.txt", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(ErrorOf([] { OpenFile("pipe.txt", 2, ForAppending); }), 0);
  WriteLine(2, "through");
  CloseFile(2);
  char bytes[32];
  const ssize_t got = read(reader, bytes, sizeof bytes);
  close(reader);
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "through\r\n");
}

TEST_F(Files, WrongModesAndNumbers) {
  WriteBytes("in.txt", "a\r\n");
  OpenFile("in.txt", 1, ForReading);
  OpenFile("out.txt", 2, ForAppending);
  EXPECT_EQ(ErrorOf([] { ReadLine(2); }), 62);
  EXPECT_EQ(ErrorOf([] { AtEnd(2); }), 54);
  EXPECT_EQ(ErrorOf([] { WriteLine(1, "x"); }), 54);
  EXPECT_EQ(ErrorOf([] { KeepWithNextLine(1); }), 54);
  EXPECT_EQ(ErrorOf([] { KeepWithNextLine(3); }), 52);
  for (const int number : {3, 0, 256}) {
    EXPECT_EQ(ErrorOf([&] { ReadLine(number); }), 52) << number;
    EXPECT_EQ(ErrorOf([&] { AtEnd(number); }), 52) << number;
    EXPECT_EQ(ErrorOf([&] { WriteLine(number, "x"); }), 52) << number;
    EXPECT_EQ(ErrorOf([&] { CloseFile(number); }), 0) << number;
  }
}

}  // namespace
