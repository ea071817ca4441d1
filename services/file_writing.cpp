// Writing a file in whole units (a line, or a line kept with the next), and putting it back
// when a write fails or the program ends in the middle of one.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/code_runs.h"
#include "base/simd.h"
#include "services/buffered_runs.h"
#include "services/file_table.h"
#include "services/files.h"
#include "services/keyboard.h"
#include "services/line_scans.h"
#include "services/number_text.h"
#include "services/shifted_text.h"

namespace services {

namespace file_table {

namespace {

// After a write that failed or was given up (`reached` is the end of the bytes written): the
// file is put back as it was at the opening but for the whole units that reached it before,
// never cut below its length at the opening. Appending may have begun over end-mark padding
// below that length: what it wrote there is made padding again. A pipe or a device keeps what
// it was given.
void PutBack(const OpenFileRecord& file, off_t reached) {
  if (!file.regular) return;
  const off_t lastWhole = file.unitEnd <= reached ? file.unitEnd : file.unitEndWritten;
  const off_t length = std::max(lastWhole, file.heldBefore);
  struct stat status {};
  if (fstat(file.descriptor, &status) == 0 && status.st_size > length) (void)::ftruncate(file.descriptor, length);
  char padding[kEndMarkSearch];  // appending begins at most this far before the length
  std::memset(padding, kEndMark, sizeof padding);
  const off_t paddingEnd = std::min(reached, file.heldBefore);
  for (off_t at = lastWhole; at < paddingEnd;) {
    const ssize_t written = ::pwrite(file.descriptor, padding, static_cast<std::size_t>(paddingEnd - at), at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    at += written;
  }
}

// Hears the host in the middle of writing a buffer. When it ends the program, the bytes not
// yet written are dropped and the file is given up first: the end sequence must not wait
// again for a reader that does not read.
void HearHostWhileWriting(int fileNumber, const OpenFileRecord& file, std::size_t done) {
  try {
    keyboard::PumpEvents();
  } catch (const ProgramEnd&) {
    GiveUp(fileNumber, file, file.bufferStart + static_cast<off_t>(done));
    throw;
  }
}

// Writes the whole units waiting in the buffer; the start of an unfinished one stays.
void WriteWholeUnits(int fileNumber, OpenFileRecord& file, const Where& where) {
  if (file.unitEnd > file.bufferStart) {
    WriteOut(fileNumber, file, static_cast<std::size_t>(file.unitEnd - file.bufferStart), where);
  }
}

// A unit longer than the buffer, written as it comes: a full buffer goes out whole.
void Put(int fileNumber, OpenFileRecord& file, const char* bytes, std::size_t count, const Where& where) {
  while (count > 0) {
    const std::size_t piece = std::min(count, file.capacity - file.fill);
    std::memcpy(file.buffer.get() + file.fill, bytes, piece);
    file.fill += piece;
    bytes += piece;
    count -= piece;
    if (file.fill == file.capacity) WriteOut(fileNumber, file, file.fill, where);
  }
}

// The file open for appending under the number (errors 52 and 54), after the host was heard if
// a buffer went out since it last was: between units, so that an end never leaves a fragment.
OpenFileRecord& OutputFile(int fileNumber, const Where& where) {
  OpenFileRecord* const file = FileUnder(fileNumber);
  if (file == nullptr) RaiseRuntimeError(52, where);
  if (file->mode != ForAppending) RaiseRuntimeError(54, where);
  if (file->flushedSinceLook && !file->midUnit) {
    file->flushedSinceLook = false;
    keyboard::PumpEvents();
  }
  return *file;
}

// A whole line was given to the buffer: the unit it ends, if it ends one, is noted.
void NoteLineWritten(OpenFileRecord& file) {
  file.midUnit = std::exchange(file.keepWithNext, false);
  if (!file.midUnit) file.unitEnd = file.bufferStart + static_cast<off_t>(file.fill);
}

// Whether a line of `length` bytes and its line end fit in what is left of the buffer.
bool LineFits(const OpenFileRecord& file, std::size_t length) { return file.fill + length + 2 <= file.capacity; }

// Makes room for a line of `length` bytes and its line end when it does not fit: the whole
// units in the buffer are written, so that every write ends at the end of a unit.
void MakeRoom(int fileNumber, OpenFileRecord& file, std::size_t length, const Where& where) {
  if (!LineFits(file, length)) WriteWholeUnits(fileNumber, file, where);
}

// The file under the number when it is open for appending and a line of `length` bytes fits
// its buffer, once room is made: such a line can be built in place. Else null, and the caller
// takes the general way (WriteLine), which raises any error.
OpenFileRecord* BufferWithRoom(int fileNumber, std::size_t length, const Where& where) {
  OpenFileRecord* const file = FileUnder(fileNumber);
  if (file == nullptr || file->mode != ForAppending) return nullptr;
  MakeRoom(fileNumber, *file, length, where);
  return LineFits(*file, length) ? file : nullptr;
}

// A line of `length` bytes is in the buffer from its fill on: its line end goes after it.
void EndLineInBuffer(OpenFileRecord& file, std::size_t length) {
  char* const end = file.buffer.get() + file.fill + length;
  end[0] = '\r';
  end[1] = '\n';
  file.fill += length + 2;
  NoteLineWritten(file);
}

}  // namespace

// An output given up before its close (`reached`: the end of the bytes written): by the rule,
// put back as it was or cut back to whole units; then closed.
void GiveUp(int fileNumber, const OpenFileRecord& file, off_t reached) {
  if (outputRule.wholeOrNothing) {
    PutBackAsOpened(file);
  } else {
    PutBack(file, reached);
  }
  Release(fileNumber);
}

// Writes the first `count` waiting bytes, which end at the end of a unit (but for a unit longer
// than the buffer), and keeps the rest at the start of the buffer. On a failure the file is put
// back and closed, and the error raised. A signal that ends a blocked write ends the program.
void WriteOut(int fileNumber, OpenFileRecord& file, std::size_t count, const Where& where) {
  std::size_t done = 0;
  while (done < count) {
    if (!file.regular) HearHostWhileWriting(fileNumber, file, done);  // before a write that may wait
    const ssize_t written = ::write(file.descriptor, file.buffer.get() + done, count - done);
    if (written < 0 && errno == EINTR) {
      HearHostWhileWriting(fileNumber, file, done);
      continue;
    }
    if (written <= 0) {
      const int hostError = written == 0 ? ENOSPC : errno;
      const std::string path = file.path;
      GiveUp(fileNumber, file, file.bufferStart + static_cast<off_t>(done));
      RaiseFileError(WriteErrorFor(hostError), hostError, path, where);
    }
    done += static_cast<std::size_t>(written);
    if (done < count) HearHostWhileWriting(fileNumber, file, done);  // cut short, perhaps by a signal
  }
  if (count == 0) return;
  std::memmove(file.buffer.get(), file.buffer.get() + count, file.fill - count);
  file.bufferStart += static_cast<off_t>(count);
  file.fill -= count;
  if (file.unitEnd <= file.bufferStart) file.unitEndWritten = file.unitEnd;
  file.flushedSinceLook = true;
}

// At the closing, forgets a unit that was begun and not ended; what of it was written already
// (a unit longer than the buffer) is taken back.
void DropUnfinishedUnit(OpenFileRecord& file) {
  if (file.unitEnd >= file.bufferStart) {
    file.fill = static_cast<std::size_t>(file.unitEnd - file.bufferStart);
  } else {
    PutBack(file, file.bufferStart);
    file.fill = 0;
  }
}

}  // namespace file_table

using namespace file_table;
#if ZOVAVERE_SSE2
using line_scans::ShiftOrdinaryLines;
#endif

void WriteLine(int fileNumber, std::string_view text, const Where& where) {
  OpenFileRecord& file = OutputFile(fileNumber, where);
  MakeRoom(fileNumber, file, text.size(), where);
  if (LineFits(file, text.size())) {  // the usual case
    base::CopyCodes(file.buffer.get() + file.fill, text);
    EndLineInBuffer(file, text.size());
    return;
  }
  Put(fileNumber, file, text.data(), text.size(), where);
  Put(fileNumber, file, "\r\n", 2, where);
  NoteLineWritten(file);
}

void WriteEndedLines(int fileNumber, std::string_view lines, std::span<const std::size_t> ends, const Where& where) {
  std::size_t line = 0, from = 0;  // the next line and its first byte
  while (line < ends.size()) {
    OpenFileRecord& file = OutputFile(fileNumber, where);
    // The lines that fit in the room left go in at once, each a unit of its own; the next one
    // the general way, which makes room as it does for any line.
    std::size_t last = line;
    if (!file.keepWithNext) {
      const std::size_t room = file.capacity - file.fill;
      while (last < ends.size() && ends[last] - from <= room) ++last;
    }
    if (last == line) {
      WriteLine(fileNumber, lines.substr(from, ends[line] - 2 - from), where);
      from = ends[line++];
      continue;
    }
    const std::size_t size = ends[last - 1] - from;
    std::memcpy(file.buffer.get() + file.fill, lines.data() + from, size);
    file.fill += size;
    NoteLineWritten(file);
    from += size;
    line = last;
  }
}

namespace {

// A line of at most kLongestNumberText codes, which `write` puts at a place and returns the end
// of: built straight in the buffer, or held here on the general way.
template <typename Write>
void WriteShortLine(int fileNumber, const Write& write, const Where& where) {
  if (BufferWithRoom(fileNumber, kLongestNumberText, where) == nullptr) {
    char text[kLongestNumberText];
    return WriteLine(fileNumber, std::string_view(text, static_cast<std::size_t>(write(text) - text)), where);
  }
  OpenFileRecord& output = OutputFile(fileNumber, where);
  char* const start = output.buffer.get() + output.fill;
  EndLineInBuffer(output, static_cast<std::size_t>(write(start) - start));
}

}  // namespace

void WriteNumberLine(int fileNumber, number x, const Where& where) {
  WriteShortLine(fileNumber, [x](char* at) { return WriteNumberText(x, at); }, where);
}

void WriteWholeNumberLine(int fileNumber, std::uint32_t whole, const Where& where) {
  WriteShortLine(fileNumber, [whole](char* at) { return WriteWholeNumberText(whole, at); }, where);
}

void WriteShiftedLine(int fileNumber, std::string_view line, int shift, const Where& where) {
  // The usual line is shifted straight into the buffer, behind its fill, so that nothing of it
  // is written when a code fails; any other goes through a text.
  OpenFileRecord* const file = BufferWithRoom(fileNumber, line.size(), where);
  if (file == nullptr) {
    Text shifted;
    AppendShifted(shifted, line, shift, where);
    return WriteLine(fileNumber, shifted, where);
  }
  if (!ShiftCodes(file->buffer.get() + file->fill, line, shift)) RaiseRuntimeError(5, where);
  EndLineInBuffer(OutputFile(fileNumber, where), line.size());
}

void WriteWholeNumberAndShiftedLine(int fileNumber, std::uint32_t whole, std::string_view line, int shift,
                                    const Where& where) {
  // The usual pair is built in the buffer at once: the count line as WriteWholeNumberLine
  // builds it, and the coded line behind it when that fits too, so that the buffer goes out
  // where the calls one by one would send it. Any other goes line by line.
  OpenFileRecord* const file = BufferWithRoom(fileNumber, kLongestNumberText, where);
  if (file == nullptr) {
    KeepWithNextLine(fileNumber, where);
    WriteWholeNumberLine(fileNumber, whole, where);
    return WriteShiftedLine(fileNumber, line, shift, where);
  }
  OpenFileRecord& output = OutputFile(fileNumber, where);
  char* const start = output.buffer.get() + output.fill;
  const auto countLength = static_cast<std::size_t>(WriteWholeNumberText(whole, start) - start);
  const bool pairFits = LineFits(output, countLength + 2 + line.size());
  if (!pairFits || !ShiftCodes(start + countLength + 2, line, shift)) {
    output.keepWithNext = true;
    EndLineInBuffer(output, countLength);  // the count line alone, its unit not ended
    if (pairFits) RaiseRuntimeError(5, where);
    return WriteShiftedLine(fileNumber, line, shift, where);
  }
  start[countLength] = '\r';
  start[countLength + 1] = '\n';
  output.keepWithNext = false;  // the pair ends its unit
  EndLineInBuffer(output, countLength + 2 + line.size());
}

void CopyShiftedLines(int from, int to, int shift, const Where& where) {
  while (!AtEnd(from, where)) {
#if ZOVAVERE_SSE2
    // Whole runs of ordinary lines go from buffer to buffer at once; any other line, and the
    // lines where a buffer ends, the usual way.
    OpenFileRecord& in = *FileUnder(from);
    OpenFileRecord* const out = FileUnder(to);
    if (out != nullptr && out->mode == ForAppending && !out->flushedSinceLook && !out->keepWithNext && shift >= -255 &&
        shift <= 255) {
      const std::size_t done = ShiftOrdinaryLines(out->buffer.get() + out->fill, in.buffer.get() + in.position,
                                                  std::min(in.fill - in.position, out->capacity - out->fill), shift);
      if (done > 0) {
        in.position += done;
        out->fill += done;
        NoteLineWritten(*out);  // each line a unit of its own
        continue;
      }
    }
#endif
    WriteShiftedLine(to, ReadLine(from, where), shift, where);
  }
}

// Kept out of its caller, so that its loop is built on its own with the caller's `shiftOf`
// inlined into it.
[[gnu::noinline]] std::size_t ShiftLinePairs(int from, int to, PairShift shiftOf) {
  OpenFileRecord* const in = FileUnder(from);
  OpenFileRecord* const out = FileUnder(to);
  if (in == nullptr || in->mode != ForReading || !in->dataMayRemain || out == nullptr || out->mode != ForAppending ||
      out->flushedSinceLook || out->keepWithNext) {
    return 0;  // the general way hears the host, raises the errors, or ends a kept unit
  }
  LineMayMove(from);
  const char* const end = in->buffer.get() + in->fill;
  const char* at = in->buffer.get() + in->position;
  // The output's fill is kept here while the lines go in (the bytes written could be the
  // record's, for all the compiler knows), and each line is a unit of its own.
  char* const buffer = out->buffer.get();
  std::size_t fill = out->fill;
  std::size_t pairs = 0;
  for (;; ++pairs) {
    const char* const firstEnd = line_scans::UsualLineEnd(at, end);
    if (firstEnd == nullptr) break;
    const char* const secondEnd = line_scans::UsualLineEnd(firstEnd + 2, end);
    if (secondEnd == nullptr) break;
    const std::string_view second(firstEnd + 2, static_cast<std::size_t>(secondEnd - firstEnd - 2));
    const std::optional<int> shift = shiftOf(std::string_view(at, static_cast<std::size_t>(firstEnd - at)), second.size());
    if (!shift || fill + second.size() + 2 > out->capacity) break;
    const bool few = !second.empty() && second.size() < 4;  // the lines of a list, without a call
    if (!(few ? ShiftFewCodes(buffer + fill, second, *shift) : ShiftCodes(buffer + fill, second, *shift))) break;
    buffer[fill + second.size()] = '\r';
    buffer[fill + second.size() + 1] = '\n';
    fill += second.size() + 2;
    at = secondEnd + 2;
  }
  in->position = static_cast<std::size_t>(at - in->buffer.get());
  if (pairs > 0) {
    out->fill = fill;
    NoteLineWritten(*out);  // the end of the last line ends the units of all
  }
  return pairs;
}

BufferedRun BeginBufferedRun(int from, int to) {
  OpenFileRecord* const in = FileUnder(from);
  OpenFileRecord* const out = FileUnder(to);
  if (in == nullptr || in->mode != ForReading || !in->dataMayRemain || out == nullptr || out->mode != ForAppending ||
      out->flushedSinceLook || out->midUnit || out->keepWithNext) {
    return BufferedRun(nullptr, nullptr, nullptr, nullptr);
  }
  char* const unit = out->buffer.get() + out->fill;
  return BufferedRun(in->buffer.get() + in->position, in->buffer.get() + in->fill, unit,
                     out->buffer.get() + out->capacity);
}

void EndBufferedRun(int from, int to, const BufferedRun& run) {
  if (run.unit() == nullptr) return;
  OpenFileRecord& in = *FileUnder(from);
  OpenFileRecord& out = *FileUnder(to);
  LineMayMove(from);
  in.position = static_cast<std::size_t>(run.next() - in.buffer.get());
  const auto fill = static_cast<std::size_t>(run.unit() - out.buffer.get());
  if (fill == out.fill) return;
  out.fill = fill;
  out.unitEnd = out.bufferStart + static_cast<off_t>(fill);  // every unit of the run is whole
}

void KeepWithNextLine(int fileNumber, const Where& where) {
  OpenFileRecord* const file = FileUnder(fileNumber);
  if (file == nullptr) RaiseRuntimeError(52, where);
  if (file->mode != ForAppending) RaiseRuntimeError(54, where);
  file->keepWithNext = true;
}

}  // namespace services
