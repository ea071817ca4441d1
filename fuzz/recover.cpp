// Recovers arbitrary bytes as a .c11 or a .cod file (the first byte chooses: as the bytes
// show, .c11 or .cod) and checks what comes out: every line is a decoding that the file
// supports at the byte it names (so every certain line is), lines, unreadable bytes and
// padding come in file order without overlapping, and no line holds a code 0 or 26.
#include <cstdint>
#include <string>

#include "fuzz/support.h"
#include "tests/recovery_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace recovery = coding::recovery;
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view file = input.substr(1);
  recovery::Format format = recovery::SniffFormat(file.substr(0, recovery::kSniffLength));
  if (data[0] % 3 == 1) format = recovery::Format::c11;
  if (data[0] % 3 == 2) format = recovery::Format::cod;

  // Everything in the order the sink is given it.
  struct Ordered : recovery_support::KeepingSink {
    Ordered(recovery_support::Kept& kept, std::string_view input) : KeepingSink(kept), input_(input) {}
    void line(const recovery::RecoveredLine& line) override {
      after(line.byte);
      KeepingSink::line(line);
    }
    void unreadable(std::int64_t from, std::int64_t to) override {
      after(from);
      if (to <= from) fuzz::Fail("an empty unreadable range", input_);
      reached_ = to;
      KeepingSink::unreadable(from, to);
    }
    void padding(std::int64_t from, std::int64_t to) override {
      after(from);
      reached_ = to;
      KeepingSink::padding(from, to);
    }
    void after(std::int64_t byte) {
      if (byte < reached_) fuzz::Fail("out of file order at byte " + std::to_string(byte), input_);
      reached_ = byte;
    }
    std::string_view input_;
    std::int64_t reached_ = 0;
  };

  recovery_support::Kept kept;
  Ordered sink(kept, input);
  recovery_support::BytesSource source(file);
  recovery::Recover(format, source, sink);
  for (const recovery::RecoveredLine& line : kept.lines) {
    if (line.text.find_first_of(std::string_view("\0\x1a", 2)) != std::string::npos) {
      fuzz::Fail("a line holds a code the line reader never gives", input);
    }
    if (!recovery_support::SupportedBy(file, line, format)) {
      fuzz::Fail("the line at byte " + std::to_string(line.byte) + " is no decoding of the file: \"" +
                     fuzz::Escaped(line.text) + "\"",
                 input);
    }
  }
  for (const auto& [from, to] : kept.unreadable) {
    if (from < 0 || to > static_cast<std::int64_t>(file.size())) fuzz::Fail("unreadable bytes beyond the file", input);
  }
  return 0;
}
