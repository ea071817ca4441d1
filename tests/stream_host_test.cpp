// The stream host's transcript on standard output, taken here into a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "host/stream/stream_host.h"

namespace {

// Standard output sent to a file while the test runs, and read back.
class OutputToFile {
 public:
  OutputToFile() {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int file = ::mkstemp(path_);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
  }
  ~OutputToFile() {
    restore();
    std::remove(path_);
  }
  std::string written() {
    restore();
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  char path_[32] = "/tmp/zovavere-stream-XXXXXX";
  int saved_ = -1;
};

// Plain lines of every length up to beyond the longest progress line, many times over so that
// the buffer is written out at every offset of a line, mixed with the other ways a line is
// transcribed: each line's bytes and a line feed, in order.
TEST(StreamHost, PlainLinesOfEveryLengthAreTranscribedWhole) {
  OutputToFile output;
  std::string expected;
  {
    const std::unique_ptr<host::Host> stream = host::MakeStreamHost();
    for (int round = 0; round < 900; ++round) {
      for (std::size_t length = 0; length <= 100; length += 1 + round % 3) {
        std::string line(length, ' ');
        for (std::size_t i = 0; i < length; ++i) line[i] = static_cast<char>(32 + (round + 7 * i) % 95);
        stream->transcribePlainLine(line);
        expected += line + '\n';
      }
      stream->transcribeText("a");
      stream->transcribeLine("b");
      expected += "ab\n";
    }
  }  // the host writes out the rest when it goes
  const std::string written = output.written();
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected) << "the transcript differs from the lines given";
}

}  // namespace
