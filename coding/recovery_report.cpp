/*
 * Gathers what was recovered from a coded file and turns it into a one-line summary, a JSON
 * object, a longer text report and an exit status. ReportingSink takes the decoder's events, books
 * each into the last coding of its report, then hands it on to next_ when there is one. Events
 * must come in file order: line numbers are the running count of lines, and afterUnreadable_ ties
 * a line to the gap before it. Lists of lines and ranges stop growing at kMostListed while their
 * counts go on, so totals have to be taken from the counts. The writers only read the finished
 * report.
 */
#include "coding/recovery_report.h"

#include <cstdio>

#include "base/codepage437.h"

namespace coding::recovery {
namespace {

// Takes `to` as one past the end but stores the last byte itself. A range that starts right behind
// the last listed one extends it and is not counted again: 10 to 20 is stored as 10-19, and 20 to
// 25 then makes it 10-24, still one range.
void AddRange(std::vector<ByteRange>& ranges, std::int64_t& count, std::int64_t from, std::int64_t to) {
  if (!ranges.empty() && ranges.back().last + 1 == from) {
    ranges.back().last = to - 1;
    return;
  }
  ++count;
  if (ranges.size() < kMostListed) ranges.push_back({from, to - 1});
}

// One decimal, rounded: 12.34 gives "12.3".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Takes one-byte codes, not UTF-8: codes of 128 and up become UTF-8 on the way out, so a text's
// size must be taken before this step. A file name goes through JsonUtf8String instead, or its
// multi-byte characters would be converted a second time.
void JsonString(std::string& out, std::string_view codes) {
  out += '"';
  for (const char c : codes) {
    const auto code = static_cast<std::uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (code < 32 || code == 127) {
      // Control codes as escapes of their code: the code page's pictures would hide a tab.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", code);
      out += escape;
    } else {
      base::AppendUtf8OfCode(out, code);
    }
  }
  out += '"';
}

// A text that is UTF-8 already (a file name).
void JsonUtf8String(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    // Only the backslash is added here; the character itself follows at the end of the loop.
    if (c == '"' || c == '\\') out += '\\';
    // Where char is signed, bytes of 128 and up are negative, and without the cast the parts of a
    // UTF-8 character would be taken for control codes.
    if (static_cast<unsigned char>(c) < 32) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
      out += escape;
      continue;
    }
    out += c;
  }
  out += '"';
}

// `partial` adds how many characters of the line were recovered and how many it has. The first
// number is the size of `best`, which holds one byte per character.
void JsonLines(std::string& out, const std::vector<ListedLine>& lines, bool partial) {
  out += '[';
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ListedLine& line = lines[i];
    if (i > 0) out += ',';
    out += "{\"line\":" + std::to_string(line.line) + ",\"byte\":" + std::to_string(line.byte) + ",\"best\":";
    JsonString(out, line.best);
    if (partial) out += ",\"characters\":" + std::to_string(line.best.size()) + ",\"of\":" + std::to_string(line.length);
    out += ",\"alternatives\":[";
    for (std::size_t a = 0; a < line.alternatives.size(); ++a) {
      if (a > 0) out += ',';
      out += "{\"text\":";
      JsonString(out, line.alternatives[a].text);
      out += ",\"less_likely\":" + Number(line.alternatives[a].lessLikely) + "}";
    }
    out += "]}";
  }
  out += ']';
}

void JsonRanges(std::string& out, const std::vector<ByteRange>& ranges) {
  out += '[';
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) out += ',';
    out += "[" + std::to_string(ranges[i].first) + "," + std::to_string(ranges[i].last) + "]";
  }
  out += ']';
}

// Only 1 takes the singular: "0 lines", "1 line", "2 lines".
std::string Plural(std::int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// "line 77, byte 4410" for the first few lines of a list, "..." for the rest.
std::string Where(const std::vector<const ListedLine*>& lines, std::int64_t count, bool partial) {
  std::string text = " (";
  for (std::size_t i = 0; i < lines.size() && i < 3; ++i) {
    if (i > 0) text += "; ";
    text += "line " + std::to_string(lines[i]->line);
    if (partial) text += ", " + std::to_string(lines[i]->best.size()) + " of " + std::to_string(lines[i]->length) + " characters";
    else text += ", byte " + std::to_string(lines[i]->byte);
  }
  if (count > 3) text += "; ...";
  return text + ")";
}

}  // namespace

// Gives callers outside the quoted and escaped form, as JsonUtf8String is local to this unit.
std::string JsonText(std::string_view utf8) {
  std::string out;
  JsonUtf8String(out, utf8);
  return out;
}

std::int64_t FileReport::lines() const {
  std::int64_t n = 0;
  for (const CodingReport& c : codings) n += c.lines;
  return n;
}

// Padding does not count against a file; uncertain, partial and unreadable parts do. A report
// without codings passes as well, which is why exitStatus asks nothingFound first.
bool FileReport::clean() const {
  for (const CodingReport& c : codings) {
    if (c.uncertainCount > 0 || c.partialCount > 0 || c.unreadableCount > 0) return false;
  }
  return true;
}

bool FileReport::nothingFound() const {
  if (format == Format::unknown || codings.empty()) return true;
  if (lines() > 0) return false;
  // Codings without lines are something only for .c11, whose extension lines say so.
  return format == Format::cod;
}

// 4 when nothing was found, 3 when something was found but parts are in doubt or lost, 0 when all
// lines are certain and no bytes unreadable.
int FileReport::exitStatus() const {
  if (nothingFound()) return 4;
  return clean() ? 0 : 3;
}

// Lines or bytes before any coding's start belong to one without an extension line.
CodingReport& ReportingSink::current() {
  // Goes through startCoding, so that next_ also hears of a coding before it gets the first line
  // or range.
  if (report_.codings.empty()) startCoding({});
  return report_.codings.back();
}

void ReportingSink::startCoding(const CodingStart& coding) {
  report_.codings.push_back({});
  report_.codings.back().start = coding;
  if (next_ != nullptr) next_->startCoding(coding);
}

void ReportingSink::line(const RecoveredLine& line) {
  CodingReport& coding = current();
  ++coding.lines;
  if (afterUnreadable_) ++coding.linesAfterUnreadable;
  afterUnreadable_ = false;
  // Called only when there is room in a list, so certain lines and those beyond the limit cost no
  // copy of their texts.
  auto listed = [&] { return ListedLine{coding.lines, line.byte, line.text, line.length, line.alternatives}; };
  switch (line.state) {
    case LineState::certain:
      ++coding.certain;
      break;
    case LineState::uncertain:
      if (coding.uncertain.size() < kMostListed) coding.uncertain.push_back(listed());
      ++coding.uncertainCount;
      break;
    case LineState::partial:
      if (coding.partial.size() < kMostListed) coding.partial.push_back(listed());
      ++coding.partialCount;
      break;
  }
  if (next_ != nullptr) next_->line(line);
}

void ReportingSink::certainLines(const CertainLines& lines) {
  // An empty batch must not open a coding or clear afterUnreadable_, which belongs to the next
  // real line.
  if (lines.ends.empty()) return;
  CodingReport& coding = current();
  const auto count = static_cast<std::int64_t>(lines.ends.size());
  coding.lines += count;
  coding.certain += count;
  // One for the whole batch: only its first line comes right after the unreadable bytes.
  if (afterUnreadable_) ++coding.linesAfterUnreadable;
  afterUnreadable_ = false;
  if (next_ != nullptr) next_->certainLines(lines);
}

void ReportingSink::unreadable(std::int64_t from, std::int64_t to) {
  CodingReport& coding = current();
  AddRange(coding.unreadable, coding.unreadableCount, from, to);
  afterUnreadable_ = true;
  if (next_ != nullptr) next_->unreadable(from, to);
}

// Leaves afterUnreadable_ as it is, so a line that follows unreadable bytes and then padding still
// counts as coming after a gap.
void ReportingSink::padding(std::int64_t from, std::int64_t to) {
  CodingReport& coding = current();
  AddRange(coding.padding, coding.paddingCount, from, to);
  if (next_ != nullptr) next_->padding(from, to);
}

std::string SummaryLine(const FileReport& report) {
  std::string line = report.file + ": ";
  if (report.format == Format::unknown) return line + "not a coded file";
  line += report.format == Format::c11 ? "v1.1 code" : "v1.0 code";
  // The offset is shown only when there is a single coding, since each coding carries its own.
  if (report.format == Format::cod && report.codings.size() == 1) {
    line += " (offset " + std::to_string(report.codings[0].start.offset) + ")";
  }
  line += ", " + Plural(static_cast<std::int64_t>(report.codings.size()), "coding", "codings");
  line += ", " + Plural(report.lines(), "line", "lines");
  std::int64_t certain = 0, uncertain = 0, partial = 0;
  // Pointers into the report, which stays unchanged for the length of this call; the texts are not
  // copied.
  std::vector<const ListedLine*> uncertainLines, partialLines;
  std::vector<ByteRange> unreadable;
  std::int64_t unreadableCount = 0;
  for (const CodingReport& c : report.codings) {
    certain += c.certain;
    uncertain += c.uncertainCount;
    partial += c.partialCount;
    for (const ListedLine& l : c.uncertain) uncertainLines.push_back(&l);
    for (const ListedLine& l : c.partial) partialLines.push_back(&l);
    unreadable.insert(unreadable.end(), c.unreadable.begin(), c.unreadable.end());
    unreadableCount += c.unreadableCount;
  }
  line += ": " + std::to_string(certain) + " certain";
  if (uncertain > 0) line += ", " + std::to_string(uncertain) + " uncertain" + Where(uncertainLines, uncertain, false);
  if (partial > 0) line += ", " + std::to_string(partial) + " partial" + Where(partialLines, partial, true);
  if (unreadableCount > 0) {
    // At most three ranges across all codings, as in "; bytes 10-19, 30-34 unreadable", with dots
    // when the count is higher.
    line += "; bytes ";
    for (std::size_t i = 0; i < unreadable.size() && i < 3; ++i) {
      if (i > 0) line += ", ";
      line += std::to_string(unreadable[i].first) + "-" + std::to_string(unreadable[i].last);
    }
    if (unreadableCount > 3) line += ", ...";
    line += " unreadable";
  }
  return line;
}

// One object on one line, closed by a line end. Line ends and format name go in without escaping,
// so they must hold no quotes, backslashes or control codes; the file and output names are
// escaped.
std::string JsonReport(const FileReport& report) {
  std::string out = "{\"file\":";
  JsonUtf8String(out, report.file);
  out += ",\"format\":\"" + std::string(FormatName(report.format)) + "\",\"line_ends\":\"" + report.lineEnds +
         "\",\"status\":" + std::to_string(report.exitStatus()) + ",\"codings\":[";
  for (std::size_t i = 0; i < report.codings.size(); ++i) {
    const CodingReport& c = report.codings[i];
    if (i > 0) out += ',';
    out += "{\"first_byte\":" + std::to_string(c.start.firstByte);
    if (report.format == Format::c11) {
      out += ",\"extension\":";
      // A coding without an extension line gives null, which keeps it apart from an extension that
      // is an empty text.
      if (c.start.extension) JsonString(out, *c.start.extension);
      else out += "null";
    } else {
      out += ",\"offset\":" + std::to_string(c.start.offset) + ",\"offset_margin\":" + Number(c.start.offsetMargin) +
             ",\"offset_runner_up\":" + std::to_string(c.start.offsetRunnerUp) + ",\"offsets_that_fit\":[";
      for (std::size_t o = 0; o < c.start.offsetsThatFit.size(); ++o) {
        out += (o > 0 ? "," : "") + std::to_string(c.start.offsetsThatFit[o]);
      }
      out += "]";
    }
    out += ",\"output\":";
    JsonUtf8String(out, c.output);
    out += ",\"lines\":" + std::to_string(c.lines) + ",\"certain\":" + std::to_string(c.certain) +
           ",\"uncertain_count\":" + std::to_string(c.uncertainCount) + ",\"uncertain\":";
    JsonLines(out, c.uncertain, false);
    out += ",\"partial_count\":" + std::to_string(c.partialCount) + ",\"partial\":";
    JsonLines(out, c.partial, true);
    out += ",\"unreadable\":";
    JsonRanges(out, c.unreadable);
    out += ",\"padding\":";
    JsonRanges(out, c.padding);
    out += ",\"lines_after_unreadable\":" + std::to_string(c.linesAfterUnreadable) + "}";
  }
  out += "]}\n";
  return out;
}

// Starts with the summary, then details each coding. Recovered texts are codes and pass through
// Utf8OfCodes; file and output names go in as they are.
std::string TextReport(const FileReport& report) {
  std::string out = SummaryLine(report) + "\n";
  out += "  format: " + std::string(FormatName(report.format)) + ", line ends: " + report.lineEnds + "\n";
  for (std::size_t i = 0; i < report.codings.size(); ++i) {
    const CodingReport& c = report.codings[i];
    out += "  coding " + std::to_string(i + 1) + " at byte " + std::to_string(c.start.firstByte) + ": ";
    if (report.format == Format::c11) {
      out += "extension ";
      out += c.start.extension ? base::Utf8OfCodes(*c.start.extension) : std::string("(none)");
    } else {
      out += "offset " + std::to_string(c.start.offset) + " (margin " + Number(c.start.offsetMargin) +
             " nats over " + std::to_string(c.start.offsetRunnerUp) + ")";
    }
    out += ", " + Plural(c.lines, "line", "lines") + " into " + c.output + "\n";
    // Shows the listed lines only, so there can be fewer here than the summary's count.
    for (const ListedLine& l : c.uncertain) {
      out += "    uncertain line " + std::to_string(l.line) + " (byte " + std::to_string(l.byte) +
             "): " + base::Utf8OfCodes(l.best) + "\n";
      for (const Alternative& a : l.alternatives) {
        out += "      or (" + Number(a.lessLikely) + " nats less likely): " + base::Utf8OfCodes(a.text) + "\n";
      }
    }
    for (const ListedLine& l : c.partial) {
      out += "    partial line " + std::to_string(l.line) + " (byte " + std::to_string(l.byte) + ", " +
             std::to_string(l.best.size()) + " of " + std::to_string(l.length) +
             " characters): " + base::Utf8OfCodes(l.best) + "\n";
    }
    for (const ByteRange& r : c.unreadable) {
      out += "    unreadable bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) + "\n";
    }
    for (const ByteRange& r : c.padding) {
      out += "    padding bytes " + std::to_string(r.first) + "-" + std::to_string(r.last) + "\n";
    }
  }
  return out;
}

}  // namespace coding::recovery
