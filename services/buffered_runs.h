// Lines taken straight from one file's buffer and units built straight in another's, for a loop
// that has nothing to show between lines (the batch). A run holds the lines that lie whole in
// the input's buffer, each ended by CR LF with no 0 or 26 in it, as ReadLine would give them,
// while the room left in the output's buffer takes their units; where either ends, the next
// line goes the usual way (AtEnd, ReadLine and the writes), which reads, writes and hears the
// host as it always does. Nothing goes out during a run, so the output is written at the same
// points as line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/limits.h"
#include "base/simd.h"
#include "services/line_scans.h"
#include "services/number_text.h"
#include "services/shifted_text.h"

namespace services {

class BufferedRun {
 public:
  // `next` to `inputEnd`: the input's bytes not yet read; `unit` to `outputEnd`: the room left.
  BufferedRun(const char* next, const char* inputEnd, char* unit, char* outputEnd)
      : next_(next), inputEnd_(inputEnd), unit_(unit), outputEnd_(outputEnd) {}

  // The next line, when it lies whole in the input's buffer and a unit of it and at most
  // `extra` bytes more fits the room; else false, and nothing is taken. `plain`: its codes are
  // all plain (line_scans::IsPlainCode).
  [[gnu::always_inline]] bool nextLine(std::string_view& line, bool& plain, std::size_t extra) {
    auto endsLine = [this](const char* at) { return inputEnd_ - at >= 2 && at[0] == '\r' && at[1] == '\n'; };
    const char* end = line_scans::PlainEnd(next_, inputEnd_);
    plain = endsLine(end);
    if (!plain) {
      end = line_scans::FindSpecialByte(end, inputEnd_);  // the plain codes before hold none
      if (!endsLine(end)) return false;
    }
    const auto length = static_cast<std::size_t>(end - next_);
    if (length > limits::kMaxTextLength || static_cast<std::size_t>(outputEnd_ - unit_) < length + extra) return false;
    line = std::string_view(next_, length);
    next_ = end + 2;
    return true;
  }

  // The unit of a v1.1 pair, as WriteWholeNumberAndShiftedLine builds it: the number's line
  // and the line shifted by 0 to 255, each with CR LF; the caller has taken the line with room
  // for kPairExtra bytes more. False, and nothing added, when a code lies below `lowest` or
  // the shift lifts one beyond 255.
  static constexpr std::size_t kPairExtra = kLongestNumberText + 4 + 16;  // and a block to spare
  [[gnu::always_inline]] bool addWholeNumberAndShiftedLine(std::uint32_t whole, std::string_view line, int shift,
                                                           int lowest = 0) {
    char* at = WriteWholeNumberText(whole, unit_);
    at[0] = '\r';
    at[1] = '\n';
#if ZOVAVERE_SSE2
    // A short line in one block, when its sixteen bytes lie in the input's buffer.
    const bool shifted = line.size() <= 16 && inputEnd_ - line.data() >= 16 ? ShiftBlockFrom(at + 2, line, shift, lowest)
                                                                             : ShiftCodesFrom(at + 2, line, shift, lowest);
#else
    const bool shifted = ShiftCodesFrom(at + 2, line, shift, lowest);
#endif
    if (!shifted) return false;
    at += 2 + line.size();
    at[0] = '\r';
    at[1] = '\n';
    unit_ = at + 2;
    return true;
  }

  // The unit of a plain line, which every shift of 1 to 126 keeps within 33-253, so that any
  // difference drawn codes it; the caller has taken the line with room for kPairExtra bytes more.
  [[gnu::always_inline]] void addWholeNumberAndPlainLine(std::uint32_t whole, std::string_view line, int shift) {
    char* at = WriteWholeNumberText(whole, unit_);
    at[0] = '\r';
    at[1] = '\n';
    ShiftPlainCodes(at + 2, line, shift, inputEnd_);
    at += 2 + line.size();
    at[0] = '\r';
    at[1] = '\n';
    unit_ = at + 2;
  }

  const char* next() const { return next_; }
  char* unit() const { return unit_; }

 private:
  const char* next_;
  const char* inputEnd_;
  char* unit_;
  char* outputEnd_;
};

// A run from file `from` (open for reading) to file `to` (open for appending); an empty one
// when they are not both where a run can begin: the output between units and heard since its
// last write.
BufferedRun BeginBufferedRun(int from, int to);
// The lines the run took are read, and the units it built given to the output, each ended.
void EndBufferedRun(int from, int to, const BufferedRun& run);

}  // namespace services
