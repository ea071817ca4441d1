#include "coding/recovery.h"

namespace coding::recovery {

void RecoverC11(Source& source, Sink& sink);
void RecoverCod(Source& source, Sink& sink, const Options& options);

namespace {

bool IsNameByte(unsigned char c) { return c > 32 && c != 127; }

// Four characters and a line end at the start, then a count line, another extension line or
// the end.
bool StartsLikeC11(std::string_view bytes) {
  if (bytes.size() < 5) return false;
  for (int i = 0; i < 4; ++i) {
    if (!IsNameByte(static_cast<unsigned char>(bytes[i]))) return false;
  }
  std::size_t next = 4;
  if (bytes.compare(4, 2, "\r\n") == 0) next = 6;
  else if (bytes[4] == '\n') next = 5;
  else return false;
  if (next == bytes.size()) return true;
  if (bytes[next] == '.') return true;
  return bytes[next] == ' ' && next + 1 < bytes.size() && bytes[next + 1] >= '0' && bytes[next + 1] <= '9';
}

// Lines of codes of 27 or more: what a v1.0 coder writes, whatever its offset. Blanks are
// few (a blank would be a control code of the text), where plain text has many.
bool LooksLikeCod(std::string_view bytes) {
  std::size_t coded = 0, other = 0, blanks = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\r' || b == '\n' || b == 26) continue;
    (b >= 27 ? coded : other) += 1;
    blanks += b == ' ';
  }
  return coded > 0 && other * 100 <= coded && blanks * 20 < coded;
}

}  // namespace

std::string_view FormatName(Format format) {
  switch (format) {
    case Format::c11:
      return "c11";
    case Format::cod:
      return "cod";
    default:
      return "unknown";
  }
}

Format SniffFormat(std::string_view firstBytes) {
  if (StartsLikeC11(firstBytes)) return Format::c11;
  if (LooksLikeCod(firstBytes)) return Format::cod;
  return Format::unknown;
}

std::string_view SniffLineEnds(std::string_view firstBytes) {
  std::size_t crlf = 0, lf = 0, cr = 0;
  for (std::size_t i = 0; i < firstBytes.size(); ++i) {
    if (firstBytes[i] == '\r') {
      if (i + 1 < firstBytes.size() && firstBytes[i + 1] == '\n') {
        ++crlf;
        ++i;
      } else {
        ++cr;
      }
    } else if (firstBytes[i] == '\n') {
      ++lf;
    }
  }
  // Coded lines may hold a few CR or LF bytes of their own: the kind of nine line ends in ten.
  const std::size_t all = crlf + lf + cr;
  if (all == 0) return "none";
  if (crlf * 10 >= all * 9) return "crlf";
  if (lf * 10 >= all * 9) return "lf";
  if (cr * 10 >= all * 9) return "cr";
  return "mixed";
}

void Sink::certainLines(const CertainLines& lines) {
  RecoveredLine line;
  line.margin = lines.margin;
  std::size_t from = 0;
  for (std::size_t i = 0; i < lines.ends.size(); ++i) {
    line.byte = lines.bytes[i];
    line.text.assign(lines.written.substr(from, lines.ends[i] - 2 - from));
    line.length = static_cast<int>(line.text.size());
    this->line(line);
    from = lines.ends[i];
  }
}

void Recover(Format format, Source& source, Sink& sink, const Options& options) {
  source.rewind();
  if (format == Format::c11) RecoverC11(source, sink);
  if (format == Format::cod) RecoverCod(source, sink, options);
}

}  // namespace coding::recovery
