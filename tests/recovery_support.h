// For the recovery's tests and fuzz target: the bytes of a file as a source, a sink that keeps
// what it is given, coders written from the two formats' rules, and the check that a line is
// a decoding that the file supports.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "coding/recovery.h"

namespace recovery_support {

namespace recovery = coding::recovery;

// The bytes, handed on at most `mostRead` at a time.
class BytesSource : public recovery::Source {
 public:
  explicit BytesSource(std::string_view bytes, std::size_t mostRead = SIZE_MAX) : bytes_(bytes), mostRead_(mostRead) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, mostRead_, bytes_.size() - position_});
    bytes_.copy(buffer, n, position_);
    position_ += n;
    return n;
  }
  void rewind() override { position_ = 0; }

 private:
  std::string_view bytes_;
  std::size_t mostRead_;
  std::size_t position_ = 0;
};

struct Kept {
  std::vector<recovery::CodingStart> codings;
  std::vector<recovery::RecoveredLine> lines;
  std::vector<std::pair<std::int64_t, std::int64_t>> unreadable;
  std::vector<std::pair<std::int64_t, std::int64_t>> padding;
  std::vector<std::int64_t> order;  // the first byte of each line, unreadable range and padding, as they came
  std::vector<std::string> certain() const;
  std::vector<std::string> texts() const;
};

class KeepingSink : public recovery::Sink {
 public:
  explicit KeepingSink(Kept& kept) : kept_(kept) {}
  void startCoding(const recovery::CodingStart& coding) override { kept_.codings.push_back(coding); }
  void line(const recovery::RecoveredLine& line) override {
    kept_.lines.push_back(line);
    kept_.order.push_back(line.byte);
  }
  void unreadable(std::int64_t from, std::int64_t to) override {
    kept_.unreadable.emplace_back(from, to);
    kept_.order.push_back(from);
  }
  void padding(std::int64_t from, std::int64_t to) override {
    kept_.padding.emplace_back(from, to);
    kept_.order.push_back(from);
  }

 private:
  Kept& kept_;
};

// The recovery of the bytes, in the format they show, read at most `mostRead` at a time.
Kept Recovered(std::string_view bytes, const recovery::Options& options = {}, std::size_t mostRead = SIZE_MAX);

// A .c11 coding of the lines: the extension line, then a count line and a coded line for each,
// with the differences given (one a line).
std::string CodedV11(const std::vector<std::string>& lines, const std::vector<int>& differences,
                     std::string_view extension = ".txt");
// A .cod coding of the lines under the offset.
std::string CodedV10(const std::vector<std::string>& lines, int offset);

// Appends `coding` to `file` as the appending open does: over the first end mark of the last
// 128 bytes, the old bytes after the new ones kept.
std::string AppendedOver(std::string file, std::string_view coding);

// Whether the line is a decoding that the file supports at its byte: a count line and a coded
// line whose bytes lowered by count / length are the text (some CR LF turned into LF), or a
// .cod line of the text raised by an offset of 26-129.
bool SupportedBy(std::string_view file, const recovery::RecoveredLine& line, recovery::Format format);

// Lines of ordinary text with tabs, from the licence texts every Debian system has.
std::vector<std::string> TextLines(std::mt19937& random, std::size_t count);

}  // namespace recovery_support
