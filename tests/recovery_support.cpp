/*
 * Builds coded files from known text, runs the recovery over them and checks each recovered line
 * against the bytes it came from. The two coders make the input, which a test may damage or extend
 * before handing it to the recovery. The check in SupportedBy works from the file alone and never
 * sees the true text, so a test must compare with that separately.
 */
#include "tests/recovery_support.h"

#include <fstream>
#include <sstream>

namespace recovery_support {

std::vector<std::string> Kept::certain() const {
  std::vector<std::string> texts;
  for (const auto& line : lines) {
    if (line.state == recovery::LineState::certain) texts.push_back(line.text);
  }
  return texts;
}

std::vector<std::string> Kept::texts() const {
  std::vector<std::string> texts;
  for (const auto& line : lines) texts.push_back(line.text);
  return texts;
}

// The format is sniffed from the head of the bytes, so a test that damages the head may change the
// format tried. The sink writes into `kept` by reference while Recover runs.
Kept Recovered(std::string_view bytes, const recovery::Options& options, std::size_t mostRead) {
  Kept kept;
  KeepingSink sink(kept);
  BytesSource source(bytes, mostRead);
  recovery::Recover(recovery::SniffFormat(bytes.substr(0, recovery::kSniffLength)), source, sink, options);
  return kept;
}

// `differences` must hold at least as many entries as `lines`, since it is indexed without a
// check.
std::string CodedV11(const std::vector<std::string>& lines, const std::vector<int>& differences,
                     std::string_view extension) {
  std::string file = std::string(extension) + "\r\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int d = differences[i];
    file += ' ';
    // The count is length times difference: "\t\tAnna" under 40 gives 6 * 40 = 240. An empty line
    // gives 0 whatever its difference.
    file += std::to_string(lines[i].size() * static_cast<std::size_t>(d));
    file += "\r\n";
    for (const char c : lines[i]) file += static_cast<char>(static_cast<std::uint8_t>(c) + d);
    file += "\r\n";
  }
  return file;
}

std::string CodedV10(const std::vector<std::string>& lines, int offset) {
  std::string file;
  for (const std::string& line : lines) {
    for (const char c : line) file += static_cast<char>(static_cast<std::uint8_t>(c) + offset);
    file += "\r\n";
  }
  return file;
}

std::string AppendedOver(std::string file, std::string_view coding) {
  std::size_t at = file.size();
  // The search covers the whole file when it has 128 bytes or fewer. Without a 26 there, `at`
  // stays at the end and the coding is simply appended.
  for (std::size_t i = file.size() > 128 ? file.size() - 128 : 0; i < file.size(); ++i) {
    if (file[i] == 26) {
      at = i;
      break;
    }
  }
  if (file.size() < at + coding.size()) file.resize(at + coding.size());
  file.replace(at, coding.size(), coding);
  return file;
}

namespace {

// A line end of the format: CR LF or LF; a .cod line also ends at a CR alone or an end mark.
bool IsLineEnd(std::string_view file, std::size_t at, std::size_t& length, bool cod = false) {
  if (file.substr(at, 2) == "\r\n") length = 2;
  else if (at < file.size() && file[at] == '\n') length = 1;
  else if (cod && at < file.size() && (file[at] == '\r' || file[at] == '\x1a')) length = 1;
  else return false;
  return true;
}

// The coded bytes of `text` raised by `d` at file[at...], a coded CR LF perhaps an LF alone.
bool CodedAt(std::string_view file, std::size_t at, std::string_view text, int d, bool whole, bool cod) {
  // `f` walks the file and `t` the text; they drift apart by one for each CR that was taken away.
  std::size_t f = at;
  for (std::size_t t = 0; t < text.size(); ++t) {
    const int coded = static_cast<std::uint8_t>(text[t]) + d;
    // The file ended before the text did, which only a partial line may do.
    if (f >= file.size()) return !whole;
    if (static_cast<std::uint8_t>(file[f]) == coded) {
      ++f;
      continue;
    }
    // A coded CR that an LF conversion took away.
    if (coded == 13 && t + 1 < text.size() && static_cast<std::uint8_t>(text[t + 1]) + d == 10 && file[f] == '\n') {
      // `f` stays on the LF, which the next text byte must then match: under 4, a tab codes to 13
      // and is skipped, and code 6 codes to 10 and takes the LF.
      continue;
    }
    return false;
  }
  std::size_t length = 0;
  // A partial line needs no line end after its text; a whole one must stop at a line end or the
  // end of the file.
  return !whole || f == file.size() || IsLineEnd(file, f, length, cod);
}

}  // namespace

bool SupportedBy(std::string_view file, const recovery::RecoveredLine& line, recovery::Format format) {
  const auto at = static_cast<std::size_t>(line.byte);
  if (at > file.size()) return false;
  const bool whole = line.state != recovery::LineState::partial;
  if (format == recovery::Format::cod) {
    // The recovered line is not asked for its offset, so any offset in the range that yields the
    // text will do.
    for (int offset = recovery::kLowestOffset; offset <= recovery::kHighestOffset; ++offset) {
      if (CodedAt(file, at, line.text, offset, whole, true)) return true;
    }
    return false;
  }
  // A count line: a blank and digits.
  if (at >= file.size() || file[at] != ' ') return false;
  std::size_t q = at + 1;
  // At most seven digits are taken, so `count` cannot overflow; an eighth digit then fails the
  // line end test below.
  long count = 0;
  while (q < file.size() && q - at <= 7 && file[q] >= '0' && file[q] <= '9') count = count * 10 + (file[q++] - '0');
  std::size_t length = 0;
  if (q == at + 1 || !IsLineEnd(file, q, length)) return false;
  const std::size_t start = q + length;
  const long characters = line.length;
  // An empty line has no difference to derive, and leaving here keeps the division below from
  // dividing by zero.
  if (characters == 0) return count == 0 && line.text.empty();
  if (count % characters != 0) return false;
  // The length is the one the count line stands for, not that of the text kept: a line of 24
  // characters with count 408 gives 17, even if only its first 13 survive.
  const long d = count / characters;
  return d >= 1 && d <= 126 && CodedAt(file, start, line.text, static_cast<int>(d), whole, false);
}

std::vector<std::string> TextLines(std::mt19937& random, std::size_t count) {
  // Read once and shared by later calls. A file that cannot be opened adds no lines, and the short
  // built-in list serves when neither gives any.
  static const std::vector<std::string> source = [] {
    std::vector<std::string> lines;
    for (const char* name : {"/usr/share/common-licenses/GPL-2", "/usr/share/common-licenses/Apache-2.0"}) {
      std::ifstream in(name);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    if (lines.empty()) lines = {"The quick brown fox", "jumps over the lazy dog.", "", "\tA tab first"};
    return lines;
  }();
  std::vector<std::string> lines;
  std::uniform_int_distribution<std::size_t> pick(0, source.size() - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  const std::size_t first = pick(random);
  for (std::size_t i = 0; i < count; ++i) {
    // Consecutive lines from a random start, wrapping round to the first when the source runs out.
    std::string line = source[(first + i) % source.size()];
    if (percent(random) < 30) {  // indented by tabs, as ordinary text with tabs is
      std::size_t blanks = line.find_first_not_of(' ');
      // Leading blanks become one tab plus one for each full eight: ten blanks give two tabs. An
      // empty or all-blank line becomes a single tab.
      line = std::string(blanks == std::string::npos ? 1 : 1 + blanks / 8, '\t') +
             (blanks == std::string::npos ? "" : line.substr(blanks));
    }
    if (percent(random) < 10) line += '\t' + std::to_string(percent(random));  // a column after a tab
    lines.push_back(line);
  }
  return lines;
}

}  // namespace recovery_support
