// The four operations on large generated files against a plain reference written here, byte by
// byte from the file rules: lines with control codes, lines of 32,767 characters, and line ends,
// zeros and long lines placed across the 64 KiB buffers of the file service.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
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
#include "tests/temp_directory.h"

namespace {

using namespace std::string_literals;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

constexpr std::size_t kBuffer = limits::kFileBufferSize;
constexpr std::size_t kLongest = limits::kMaxTextLength;

// The lines of a file: CR or CR LF ends a line, LF is kept (and a CR right after LFs too), 0 is
// dropped, 26 ends the content; a last line without a line end counts.
std::vector<std::string> ReferenceLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  const std::size_t end = std::min(bytes.find('\x1a'), bytes.size());
  while (i < end) {
    std::string line;
    bool afterLineFeed = false;
    for (; i < end; ++i) {
      const char c = bytes[i];
      if (c == '\r' && !afterLineFeed) break;
      afterLineFeed = c == '\n';
      if (c != '\0') line += c;
    }
    if (i < end) {  // at a CR that ends the line
      ++i;
      if (i < end && bytes[i] == '\n') ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

std::string Shifted(const std::string& line, int by) {
  std::string out;
  for (const char c : line) out += static_cast<char>(static_cast<unsigned char>(c) + by);
  return out;
}

// The v1.1 code of the lines from a generator state: the .c11 bytes and the progress lines.
struct V11Code {
  std::string bytes;
  std::vector<std::string> progress;
};

V11Code ReferenceCodeV11(const std::vector<std::string>& lines, std::uint32_t state) {
  auto draw = [&state] {
    state = (state * 0xFD43FD + 0xC39EC3) & 0xFFFFFF;
    return static_cast<int>((std::uint64_t{state} * 126) >> 24) + 1;
  };
  auto usable = [](const std::string& line, int d) {
    for (const char c : line) {
      const int coded = static_cast<unsigned char>(c) + d;
      if (coded > 255 || coded == 10 || coded == 13 || coded == 26) return false;
    }
    return true;
  };
  V11Code code{".txt\r\n", {}};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    int d = draw();
    bool any = false;
    for (int e = 1; e <= 126; ++e) any = any || usable(line, e);
    while (any && !usable(line, d)) d = draw();
    code.progress.push_back("Line  " + std::to_string(k + 1) + "  difference =  " + std::to_string(d) + " ");
    code.bytes += ' ';
    code.bytes += std::to_string(line.size() * d) + "\r\n" + Shifted(line, d) + "\r\n";
  }
  return code;
}

// A .c11 file the coder wrote, decoded: each count line divided by its coded line's length.
std::string ReferenceDecodeV11(const std::string& c11) {
  const std::vector<std::string> lines = ReferenceLines(c11);
  std::string text;
  for (std::size_t k = 1; k + 1 < lines.size(); k += 2) {
    const std::string& coded = lines[k + 1];
    const int d = coded.empty() ? 0 : static_cast<int>(std::stol(lines[k]) / static_cast<long>(coded.size()));
    text += Shifted(coded, -d) + "\r\n";
  }
  return text;
}

std::string ReferenceV10(const std::string& bytes, int offset) {
  std::string out;
  for (const std::string& line : ReferenceLines(bytes)) out += Shifted(line, offset) + "\r\n";
  return out;
}

// A text of twelve buffers: ordinary lines of 0 to 120 characters, lines with codes below 32
// (tabs, LF, zeros, lone CRs), now and then a line of 32,766 or 32,767 characters (some with a
// zero in them, so 32,768 bytes read as 32,767 characters), and at every buffer end one of: a
// CR LF split by it, a line end just before it, a zero just before it, a line of 32,767
// characters running across it. Ordinary codes go up to `highest`.
std::string GeneratedText(unsigned seed, int highest) {
  std::mt19937 random(seed);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto ordinary = [&](std::size_t length) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += static_cast<char>(pick(32, highest));
    return line;
  };
  const std::string controls("\t\x01\x07\x0b\x0c\x19\x1c\x1f\n\0", 10);
  std::string text;
  std::size_t boundary = kBuffer;
  for (int k = 0; text.size() < 12 * kBuffer; ++k) {
    std::string line;
    if (k % 1500 == 700) {
      line = ordinary(kLongest - static_cast<std::size_t>(k / 1500 % 2));
      if (k / 1500 % 3 == 0) line.insert(100, 1, '\0');
    } else if (pick(0, 4) == 0) {
      for (int i = pick(1, 60); i > 0; --i) line += pick(0, 2) ? static_cast<char>(pick(32, highest)) : controls[pick(0, 9)];
      line += 'x';  // not an LF right before the line end
    } else {
      line = ordinary(static_cast<std::size_t>(pick(0, 120)));
    }
    text += line + (pick(0, 9) ? "\r\n" : "\r");
    while (boundary <= text.size()) boundary += kBuffer;
    const int way = static_cast<int>(boundary / kBuffer % 4);
    const std::size_t room = boundary - text.size();
    if (way == 3 && room <= 16000) {
      text += ordinary(kLongest) + "\r\n";
    } else if (way != 3 && room <= 200) {
      if (way == 0) text += ordinary(room - 1) + "\r\n";                 // CR | LF
      if (way == 1) text += ordinary(room - 2) + "\r\n";                 // CR LF |
      if (way == 2) text += ordinary(room - 1) + std::string(1, '\0') + "ab\r\n";  // 0 |
    } else {
      continue;
    }
    boundary += kBuffer;
  }
  return text;
}

// A text of twelve buffers of short lines, 0 to 3 codes from 1 to 200 (but the line ends and the
// end mark), where the coder takes its fewest codes at once.
std::string ShortLinesText(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::string text;
  while (text.size() < 12 * kBuffer) {
    for (int i = pick(0, 3); i > 0; --i) {
      int code = pick(1, 200);
      while (code == 10 || code == 13 || code == 26) code = pick(1, 200);
      text += static_cast<char>(code);
    }
    text += "\r\n";
  }
  return text;
}

struct Outcome {
  int status = 0;
  std::string transcript;
  std::vector<std::string> rows;  // rows 1-30 at the end, index 0 unused
};

Outcome RunOperation(void (*operation)(), const std::string& name, std::uint32_t state = 0) {
  host::TestHost host;
  host.type(name + "\nk");
  Outcome run;
  run.status = testing_support::RunOperationOnTestHost(host, operation, state);
  run.transcript = host.transcript;
  run.rows = testing_support::ScreenRows();
  return run;
}

using CodersAgainstReference = testing_support::InTemporaryDirectory;

TEST_F(CodersAgainstReference, V11CodeAndDecodeOfLargeFiles) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    for (const char* name : {"text.c11", "copy.c11", "copy.txt"}) std::filesystem::remove(name);
    const std::string text = seed == 3 ? ShortLinesText(seed) : GeneratedText(seed, seed == 1 ? 126 : 200);
    WriteBytes("text.txt", text);
    const std::vector<std::string> lines = ReferenceLines(text);
    const std::uint32_t state = 0x10000 * seed + 0x3456;
    const V11Code expected = ReferenceCodeV11(lines, state);

    const Outcome coded = RunOperation(coding::CodeV11, "text.txt", state);
    ASSERT_EQ(coded.status, 0) << "seed " << seed;
    ASSERT_TRUE(ReadBytes("text.c11") == expected.bytes) << "seed " << seed;
    std::vector<std::string> progress;
    for (const std::string& line : testing_support::Lines(coded.transcript)) {
      if (line.starts_with("Line ")) progress.push_back(line);
    }
    EXPECT_TRUE(progress == expected.progress) << "seed " << seed;
    // The screen ends with the last progress lines above "Done" and the closing messages.
    const int doneRow = 22;  // the closing messages and the prompt follow it
    for (int row = 1; row < doneRow; ++row) {
      std::string shown = expected.progress[expected.progress.size() - doneRow + row];
      shown.pop_back();  // the row's trailing blank is not shown
      EXPECT_EQ(coded.rows[row], shown) << "row " << row;
    }
    EXPECT_EQ(coded.rows[doneRow], "Done");

    std::filesystem::copy_file("text.c11", "copy.c11");
    const Outcome decoding = RunOperation(coding::DecodeV11, "copy.c11");
    EXPECT_EQ(decoding.status, 0) << "seed " << seed;
    const std::string decoded = ReadBytes("copy.txt");
    EXPECT_TRUE(decoded == ReferenceDecodeV11(expected.bytes)) << "seed " << seed;
    // Whatever the lines hold, the coder drew differences that keep them apart.
    std::string original;
    for (const std::string& line : lines) original += line + "\r\n";
    EXPECT_TRUE(decoded == original) << "seed " << seed;
  }
}

// With no screen kept (the batch), the coder takes whole buffers of lines at a time. Its file,
// status and generator state are those of the run that shows every line: on the generated
// texts; and in small buffers, where the lines and pairs fall across every buffer end, on a
// text of empty lines, tabs, the longest line, a line that no difference codes, an end mark, a
// last line without its line end and codes at the bounds of plain text, and on a disk that
// fills up at several points.
TEST_F(CodersAgainstReference, V11CodeWithNoScreenIsTheCodeLineByLine) {
  struct Run {
    int status;
    std::string bytes;
    std::uint32_t stateAfter;
  };
  auto code = [](bool screenKept, std::uint32_t state) {
    std::filesystem::remove("text.c11");
    host::TestHost host;
    host.screenKept = screenKept;
    host.type("text.txt\nk");
    Run run{};
    run.status = testing_support::RunOperationOnTestHost(host, coding::CodeV11, state, [&run] {
      run.stateAfter = services::numbers::GeneratorState();
    });
    run.bytes = ReadBytes("text.c11");
    return run;
  };
  auto expectSame = [&](const std::string& what, std::uint32_t state) {
    const Run shown = code(true, state);
    const Run unshown = code(false, state);
    EXPECT_EQ(unshown.status, shown.status) << what;
    EXPECT_TRUE(unshown.bytes == shown.bytes) << what << ": " << unshown.bytes.size() << " bytes, not " << shown.bytes.size();
    EXPECT_EQ(unshown.stateAfter, shown.stateAfter) << what;
    return shown;
  };

  for (const unsigned seed : {1u, 2u, 3u}) {
    const std::string text = seed == 3 ? ShortLinesText(seed) : GeneratedText(seed, seed == 1 ? 126 : 200);
    WriteBytes("text.txt", text);
    const std::uint32_t state = 0x10000 * seed + 0x3456;
    const Run run = expectSame("seed " + std::to_string(seed), state);
    EXPECT_TRUE(run.bytes == ReferenceCodeV11(ReferenceLines(text), state).bytes) << "seed " << seed;
  }

  std::string lines;
  for (int k = 0; lines.size() < 3000; ++k) {
    lines += std::string(static_cast<std::size_t>(k * 7 % 40), static_cast<char>('!' + k % 90)) + "\r\n";
    if (k % 9 == 0) lines += "\r\n\r\n";
    if (k % 13 == 0) lines += "a\tb\r\n";
  }
  // Plain lines but for one code at the bounds of plain text (31, 32, 127, 128), a tab, or a
  // code that only small differences keep within 255, at every place of lengths around blocks.
  std::string bounds;
  const std::string boundCodes = "\x1f\x20\x7f\x80\x09\xe0";
  for (int k = 0; bounds.size() < 3000; ++k) {
    const std::size_t length = 1 + static_cast<std::size_t>(k % 70);
    std::string line(length, static_cast<char>(' ' + k % 95));
    line[static_cast<std::size_t>(k) * 7 % length] = boundCodes[static_cast<std::size_t>(k) % boundCodes.size()];
    bounds += line + "\r\n";
  }
  const std::string longest = std::string(kLongest, 'L') + "\r\n";
  struct Case {
    std::string what, text;
    int status;
  };
  const Case cases[] = {
      {"short lines, empty ones and tabs", lines + "the last line without its end", 0},
      {"the longest line", lines + longest + lines, 0},
      {"a line no difference codes", lines + "A\xff\r\n" + lines, 5},
      {"an end mark", lines + "\x1a" + lines, 0},
      {"codes at the bounds of plain text", bounds, 0},
  };
  // Buffers of 40 to 56 bytes put a buffer's end at every place of the short lines.
  std::vector<std::size_t> bufferSizes{97, 1024};
  for (std::size_t size = 40; size <= 56; ++size) bufferSizes.push_back(size);
  for (const std::size_t bufferSize : bufferSizes) {
    services::files_testing::SetBufferSize(bufferSize);
    for (const Case& c : cases) {
      WriteBytes("text.txt", c.text);
      EXPECT_EQ(expectSame(c.what + ", buffers of " + std::to_string(bufferSize), 0x2345).status, c.status) << c.what;
    }
  }

  WriteBytes("text.txt", lines + lines + lines);
  services::files_testing::SetBufferSize(300);
  for (const rlim_t limit : {rlim_t{10}, rlim_t{4000}, rlim_t{4099}, rlim_t{7777}}) {
    const testing_support::FileSizeLimit full(limit);
    EXPECT_EQ(expectSame("a disk full at " + std::to_string(limit), 0x777).status, 61);
  }
  services::files_testing::SetBufferSize(0);
}

TEST_F(CodersAgainstReference, V10CodeAndDecodeOfLargeFiles) {
  const std::string text = GeneratedText(3, 127);
  WriteBytes("text.txt", text);
  ASSERT_EQ(RunOperation(coding::CodeV10, "text.txt").status, 0);
  const std::string coded = ReadBytes("text.cod");
  ASSERT_TRUE(coded == ReferenceV10(text, 128));

  std::filesystem::copy_file("text.cod", "copy.cod");
  ASSERT_EQ(RunOperation(coding::DecodeV10, "copy.cod").status, 0);
  EXPECT_TRUE(ReadBytes("copy.txt") == ReferenceV10(coded, -128));

  // A line one longer than a text ends the coding with error 5 there, the lines before written;
  // so does a code the offset lifts beyond 255.
  std::string before;
  for (int i = 0; i < 2000; ++i) before += "line " + std::to_string(i) + "\r\n";
  for (const std::string& bad : {std::string(kLongest + 1, 'x'), "ab\x80"s}) {
    std::filesystem::remove("long.cod");
    WriteBytes("long.txt", before + bad + "\r\n" + before);
    EXPECT_EQ(RunOperation(coding::CodeV10, "long.txt").status, 5) << bad.size();
    EXPECT_TRUE(ReadBytes("long.cod") == ReferenceV10(before, 128)) << bad.size();
  }
}

}  // namespace
