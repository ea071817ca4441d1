// Reading a file: line by line by the rules for CR, LF, 0 and 26, or as its raw bytes.
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <ostream>

#include "services/file_table.h"
#include "services/files.h"
#include "services/keyboard.h"
#include "services/line_scans.h"

namespace services {
namespace {

using namespace file_table;
using line_scans::FindSpecialByte;

// Up to `size` of the next bytes of the file at `to`: how many, 0 at the end of the data.
std::size_t ReadFromHost(OpenFileRecord& file, char* to, std::size_t size, const Where& where) {
  keyboard::PumpEvents();  // once a buffer: a long run still hears a signal or a closed window
  for (;;) {
    const ssize_t got = ::read(file.descriptor, to, size);
    if (got < 0 && errno == EINTR) {
      keyboard::PumpEvents();  // a signal that ends a blocked read ends the program
      continue;
    }
    if (got < 0) RaiseFileError(ReadErrorFor(errno), errno, file.path, where);
    file.taken += got;
    return static_cast<std::size_t>(got);
  }
}

// Fills the buffer with the next bytes of the file; false at the end of the data.
[[gnu::noinline]] bool Refill(OpenFileRecord& file, const Where& where) {
  const std::size_t got = ReadFromHost(file, file.buffer.get(), file.capacity, where);
  file.position = 0;
  file.fill = got;
  return got > 0;
}

// Whether a line is left: not at the end of the data and not at an end mark. The byte looked
// at is not consumed.
[[gnu::always_inline]] inline bool DataRemains(OpenFileRecord& file, const Where& where) {
  if (!file.dataMayRemain) return false;
  if (file.position == file.fill && !Refill(file, where)) file.dataMayRemain = false;
  if (file.dataMayRemain && file.buffer[file.position] == kEndMark) file.dataMayRemain = false;
  return file.dataMayRemain;
}

[[gnu::always_inline]] inline void AddToLine(Text& line, const char* bytes, std::size_t count, const Where& where) {
  if (line.size() + count > static_cast<std::size_t>(limits::kMaxTextLength)) RaiseRuntimeError(5, where);
  line.append(bytes, count);
}

// Any line but the usual one, by the rules one special byte at a time, into the file's text.
[[gnu::noinline]] std::string_view LineByTheRules(OpenFileRecord* const file, const Where& where) {
  Text& line = file->line;
  line.clear();
  bool afterLineFeed = false;  // a CR directly after an LF is kept in the line
  for (;;) {
    if (file->position == file->fill && !Refill(*file, where)) {
      file->dataMayRemain = false;
      return line;
    }
    const char* const start = file->buffer.get() + file->position;
    const char* const special = FindSpecialByte(start, file->buffer.get() + file->fill);
    if (special != start) {
      AddToLine(line, start, static_cast<std::size_t>(special - start), where);
      afterLineFeed = false;
    }
    file->position = static_cast<std::size_t>(special - file->buffer.get());
    if (file->position == file->fill) continue;

    switch (*special) {
      case 0:
        ++file->position;
        afterLineFeed = false;
        break;
      case 10:
        AddToLine(line, special, 1, where);
        ++file->position;
        afterLineFeed = true;
        break;
      case 13:
        ++file->position;
        if (afterLineFeed) {
          AddToLine(line, special, 1, where);
          afterLineFeed = false;
          break;
        }
        if (file->position == file->fill && !Refill(*file, where)) {
          file->dataMayRemain = false;
          return line;
        }
        if (file->buffer[file->position] == 10) ++file->position;
        return line;
      default:  // the end mark: it stays unread and ends the content
        file->dataMayRemain = false;
        return line;
    }
  }
}

// The next line. The usual one, wholly in the buffer with the CR LF that ends it, is viewed
// where it is, without a call; any other is read by the rules.
[[gnu::always_inline]] inline std::string_view NextLine(OpenFileRecord* const file, const Where& where) {
  const char* const start = file->buffer.get() + file->position;
  const char* const end = file->buffer.get() + file->fill;
  const char* const special = FindSpecialByte(start, end);
  if (end - special >= 2 && special[0] == 13 && special[1] == 10 && special - start <= limits::kMaxTextLength) [[likely]] {
    file->position = static_cast<std::size_t>(special + 2 - file->buffer.get());
    return std::string_view(start, static_cast<std::size_t>(special - start));
  }
  return LineByTheRules(file, where);
}

}  // namespace

using namespace file_table;

#ifndef NDEBUG
std::string_view LineView::checked() const {
  assert(readGenerations[static_cast<std::size_t>(fileNumber_)] == generation_ &&
         "a line from ReadLine used after the next ReadLine, AtEnd or CloseFile of its file");
  return view_;
}

std::ostream& operator<<(std::ostream& out, const LineView& line) { return out << line.checked(); }
#endif

LineView ReadLine(int fileNumber, const Where& where) {
  OpenFileRecord* const file = FileUnder(fileNumber);
  if (file == nullptr) RaiseRuntimeError(52, where);
  if (file->mode != ForReading) RaiseRuntimeError(62, where);
  LineMayMove(fileNumber);
  if (!DataRemains(*file, where)) RaiseRuntimeError(62, where);
#ifdef NDEBUG
  return NextLine(file, where);
#else
  return LineView(NextLine(file, where), fileNumber, readGenerations[static_cast<std::size_t>(fileNumber)]);
#endif
}

std::size_t ReadBytes(int fileNumber, char* to, std::size_t size, const Where& where) {
  OpenFileRecord* file = FileUnder(fileNumber);
  if (file == nullptr) RaiseRuntimeError(52, where);
  if (file->mode != ForReading) RaiseRuntimeError(54, where);
  LineMayMove(fileNumber);
  // A buffer or more asked for, with nothing waiting: read straight to the caller's bytes.
  if (file->position == file->fill && size >= file->capacity) return ReadFromHost(*file, to, size, where);
  if (file->position == file->fill && !Refill(*file, where)) return 0;
  const std::size_t count = std::min(size, file->fill - file->position);
  std::memcpy(to, file->buffer.get() + file->position, count);
  file->position += count;
  return count;
}

void RewindFile(int fileNumber, const Where& where) {
  OpenFileRecord* file = FileUnder(fileNumber);
  if (file == nullptr) RaiseRuntimeError(52, where);
  if (file->mode != ForReading) RaiseRuntimeError(54, where);
  LineMayMove(fileNumber);
  if (::lseek(file->descriptor, 0, SEEK_SET) < 0) RaiseRuntimeError(75, where);
  file->position = file->fill = 0;
  file->dataMayRemain = true;
}

bool AtEnd(int fileNumber, const Where& where) {
  OpenFileRecord* const file = FileUnder(fileNumber);
  if (file == nullptr) RaiseRuntimeError(52, where);
  LineMayMove(fileNumber);
  if (file->mode != ForReading) RaiseRuntimeError(54, where);
  return !DataRemains(*file, where);
}

}  // namespace services
