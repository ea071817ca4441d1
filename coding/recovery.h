// Recovery of damaged and foreign coded files: reads a .c11 or .cod file's raw bytes (not
// through the line reader), finds every reading the two formats allow, scores each with the
// text model and the likelihood of the damage it assumes, and hands on the best reading line
// by line, saying of each line whether it is certain. Shared by the command line and the page;
// it touches no file itself: the bytes come from a source, the lines go to a sink.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace coding::recovery {

enum class Format { c11, cod, unknown };
std::string_view FormatName(Format format);  // "c11", "cod", "unknown"

enum class LineState { certain, uncertain, partial };

// A reading of a line that the file also supports, and how much less likely it is.
struct Alternative {
  std::string text;
  double lessLikely = 0;  // nats
};

struct RecoveredLine {
  std::int64_t byte = 0;  // where the line's bytes start (its count line, for .c11)
  std::string text;       // codes 1-255, never 26
  LineState state = LineState::certain;
  int length = 0;  // partial: the characters the line had; otherwise the text's length
  double margin = 0;  // nats to the best reading without this line
  std::vector<Alternative> alternatives;  // up to four, most likely first
};

// A coding in the file: a .c11 extension line and the pairs after it, or a run of .cod lines
// under one offset.
struct CodingStart {
  std::int64_t firstByte = 0;
  std::optional<std::string> extension;  // .c11: the extension line as recorded
  int offset = 0;                        // .cod
  double offsetMargin = 0;               // .cod: nats to the runner-up
  int offsetRunnerUp = 0;
  std::vector<int> offsetsThatFit;       // .cod: the runner-ups less than the margin behind
};

// Lines in a row that are all certain (without alternatives, each its text's length) and have
// one margin: their codes as an output holds them, each line followed by CR LF.
struct CertainLines {
  std::string_view written;
  std::span<const std::size_t> ends;     // each line's end in `written`, past its CR LF
  std::span<const std::int64_t> bytes;   // where each line's bytes start
  double margin = 0;
};

// Where the reading goes, in file order.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void startCoding(const CodingStart& coding) = 0;
  virtual void line(const RecoveredLine& line) = 0;
  // As line() for each of them, which it calls unless a sink takes them at once.
  virtual void certainLines(const CertainLines& lines);
  virtual void unreadable(std::int64_t from, std::int64_t to) = 0;  // bytes [from, to)
  virtual void padding(std::int64_t from, std::int64_t to) = 0;
};

// Where the bytes come from: read fills up to `size` bytes and returns how many (0 at the end);
// rewind starts again at byte 0 (each reading of a file starts with it; a recovery reads the
// file once).
class Source {
 public:
  virtual ~Source() = default;
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  virtual void rewind() = 0;
};

// The format the first bytes say: a .c11 extension line followed by a count line, or lines of
// codes that a .cod file holds, or neither.
Format SniffFormat(std::string_view firstBytes);
inline constexpr std::size_t kSniffLength = 4096;
// "crlf", "lf", "cr", "mixed" or "none": the line ends of the first bytes (nine in ten).
std::string_view SniffLineEnds(std::string_view firstBytes);

struct Options {
  std::optional<int> offset;  // .cod: decode under this offset, not the one found
};

// The recovery of a whole file of the given format; `unknown` reads nothing.
void Recover(Format format, Source& source, Sink& sink, const Options& options = {});

// .cod: the offsets 26-129 ranked for the whole file from its character pairs.
struct OffsetRanking {
  int best = 0;
  int runnerUp = 0;
  double margin = 0;  // nats
  std::vector<std::pair<int, double>> candidates;  // up to five, best first, with nats behind
  bool oneWord = false;  // the file is a single word, which no offset can settle
};
OffsetRanking RankOffsets(Source& source);

inline constexpr int kLowestOffset = 26;
inline constexpr int kHighestOffset = 129;

}  // namespace coding::recovery
