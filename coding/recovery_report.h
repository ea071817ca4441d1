// What a recovery found in one file, gathered from the reading as it is handed on: the
// codings, their lines certain, uncertain and partial, the unreadable bytes and the padding;
// written as one summary line or as JSON. Lists are bounded: past kMostListed entries only
// their number is kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "coding/recovery.h"

namespace coding::recovery {

inline constexpr std::size_t kMostListed = 10000;

struct ListedLine {
  std::int64_t line = 0;  // in its coding's output, from 1
  std::int64_t byte = 0;
  std::string best;
  int length = 0;
  std::vector<Alternative> alternatives;
};

struct ByteRange {
  std::int64_t first = 0;
  std::int64_t last = 0;  // inclusive
};

struct CodingReport {
  CodingStart start;
  std::string output;  // the name its lines are written to (UTF-8)
  std::int64_t lines = 0;
  std::int64_t certain = 0;
  std::int64_t uncertainCount = 0;
  std::int64_t partialCount = 0;
  std::vector<ListedLine> uncertain;
  std::vector<ListedLine> partial;
  std::vector<ByteRange> unreadable;
  std::vector<ByteRange> padding;
  std::int64_t unreadableCount = 0;  // ranges
  std::int64_t paddingCount = 0;
  std::int64_t linesAfterUnreadable = 0;
};

struct FileReport {
  std::string file;  // UTF-8
  Format format = Format::unknown;
  std::string lineEnds;
  std::vector<CodingReport> codings;

  std::int64_t lines() const;
  bool clean() const;          // every line certain, no byte unreadable
  bool nothingFound() const;   // not a coded file, or nothing in it recovered
  int exitStatus() const;      // 0 clean, 3 damaged, 4 nothing
};

// Gathers the report and passes every event on to `next` (the writer of the outputs), which
// may name each coding's output through `outputName`.
class ReportingSink : public Sink {
 public:
  ReportingSink(FileReport& report, Sink* next) : report_(report), next_(next) {}
  void startCoding(const CodingStart& coding) override;
  void line(const RecoveredLine& line) override;
  void certainLines(const CertainLines& lines) override;
  void unreadable(std::int64_t from, std::int64_t to) override;
  void padding(std::int64_t from, std::int64_t to) override;
  CodingReport& current();

 private:
  FileReport& report_;
  Sink* next_;
  bool afterUnreadable_ = false;
};

// "notes.c11: v1.1 code, 2 codings, 1532 lines: 1530 certain, 1 uncertain (line 77, byte
// 4410), 1 partial (line 1532, 12 of 40 characters); bytes 51200-51236 unreadable"
std::string SummaryLine(const FileReport& report);

// The report as one JSON object; texts in UTF-8 through the code page table.
std::string JsonReport(const FileReport& report);

// A UTF-8 text as a JSON string.
std::string JsonText(std::string_view utf8);

// The report as plain text, for inspect without --json.
std::string TextReport(const FileReport& report);

}  // namespace coding::recovery
