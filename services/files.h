// Numbered sequential text files: opened for reading or appending, read line by line with the
// byte rules for CR, LF, 0 and 26, written with CR LF, closed with their output written.
//
// Output goes out in whole units: a line, or a line kept with the next (KeepWithNextLine). Each
// write of the host file ends at the end of a unit (but for a unit longer than the buffer), so
// a kill between writes leaves whole units; the program is ended by the host (a signal, a
// closed window) only between units; and a write that fails (a full disk, an I/O error) or
// that a signal cuts short leaves the file at the end of the last whole unit that reached it,
// with all it held at the opening as it was. Units still in the buffer are lost with the disk;
// what stays in the file is never a fragment.
//
// An open file holds a lock of both kinds other programs take (flock and an open file
// description lock), shared for reading, exclusive for appending: an opening that another
// holder's lock refuses is error 70. Appending writes over the end marks at the end of a file
// (the first 26 among its last 128 bytes, when only 26s follow it), else after its last byte.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/numbers.h"
#include "services/runtime_error.h"
#include "services/text.h"

namespace services {

enum FileMode { ForReading = 1, ForAppending = 8 };

// A named pipe opened for appending must have a reader already (else error 68, as for a
// device); one opened for reading with no writer reads as an empty file.
void OpenFile(std::string_view name, int fileNumber, FileMode mode, const Where& where = Where::current());
// The view of a line that ReadLine gives: valid until the next ReadLine, AtEnd or CloseFile of
// its file. In a debug build it remembers the read it came from and asserts, whenever it is
// looked at, that none of those has come since; otherwise it is a plain string_view.
#ifdef NDEBUG
using LineView = std::string_view;
#else
class LineView {
 public:
  LineView(std::string_view view, int fileNumber, std::uint64_t generation)
      : view_(view), fileNumber_(fileNumber), generation_(generation) {}
  operator std::string_view() const { return checked(); }
  const char* data() const { return checked().data(); }
  std::size_t size() const { return checked().size(); }
  bool empty() const { return checked().empty(); }
  friend bool operator==(const LineView& line, std::string_view text) { return line.checked() == text; }
  friend std::ostream& operator<<(std::ostream& out, const LineView& line);

 private:
  std::string_view checked() const;

  std::string_view view_;
  int fileNumber_;
  std::uint64_t generation_;
};
#endif

// The next line of a file open for reading. The line is kept in the open file (most often
// where it lies in the file's buffer) and stays valid until the next ReadLine, AtEnd or
// CloseFile of that number: a caller that keeps it makes a text of it.
LineView ReadLine(int fileNumber, const Where& where = Where::current());
bool AtEnd(int fileNumber, const Where& where = Where::current());
void WriteLine(int fileNumber, std::string_view text, const Where& where = Where::current());
// WriteLine of each of the lines in `lines`, which hold their line ends already: each is its
// codes and CR LF, `ends` the place past each CR LF. Whole buffers of lines at a time.
void WriteEndedLines(int fileNumber, std::string_view lines, std::span<const std::size_t> ends,
                     const Where& where = Where::current());
// WriteLine of the number's text (NumberText), written straight into the file's buffer.
void WriteNumberLine(int fileNumber, number x, const Where& where = Where::current());
// WriteNumberLine(StoreNumber(whole)), the text made from the integer where it is its digits.
void WriteWholeNumberLine(int fileNumber, std::uint32_t whole, const Where& where = Where::current());
// WriteLine of the line with every code raised by `shift` (lowered when it is negative), built
// in the file's buffer: error 5, and nothing written, when a code leaves 0-255.
void WriteShiftedLine(int fileNumber, std::string_view line, int shift, const Where& where = Where::current());
// KeepWithNextLine, WriteWholeNumberLine(whole) and WriteShiftedLine(line, shift), with the
// same bytes and errors: a pair of lines that is one unit (a v1.1 count line and its coded line),
// built in the file's buffer at once.
void WriteWholeNumberAndShiftedLine(int fileNumber, std::uint32_t whole, std::string_view line, int shift,
                                    const Where& where = Where::current());
// Until file `from` is at its end, WriteShiftedLine(to, ReadLine(from), shift), with the same
// bytes and the same errors at the same line; whole buffers of ordinary lines at a time.
void CopyShiftedLines(int from, int to, int shift, const Where& where = Where::current());
// The shift of the second line of a pair, from the first line and the second's length; nothing
// when the pair is not one to shift so. The first line is viewed in the file's buffer, where
// its CR LF, the second line and its CR LF follow it.
using PairShift = std::optional<int> (*)(std::string_view first, std::size_t secondLength);
// As long as the next two lines of file `from` lie in its buffer as usual lines (each ended by
// CR LF, with none of 0, LF and 26), `shiftOf` gives the pair a shift, and the second line so
// shifted fits in the buffer of file `to`: the pair is read and WriteShiftedLine(to, second,
// shift) done, without a call for each line. Stops before any other pair, which the caller
// reads line by line (nothing of it is taken). Returns the number of pairs done.
std::size_t ShiftLinePairs(int from, int to, PairShift shiftOf);
// The next line written to the file and the line after it are one unit (a v1.1 count line
// and its coded line).
void KeepWithNextLine(int fileNumber, const Where& where = Where::current());
void CloseFile(int fileNumber, const Where& where = Where::current());

// The raw bytes of a file open for reading, with no line rules: up to `size` bytes at `to`,
// 0 at the end of the data (end marks included); a buffer or more asked for is read straight
// there. RewindFile starts the bytes again at 0.
std::size_t ReadBytes(int fileNumber, char* to, std::size_t size, const Where& where = Where::current());
void RewindFile(int fileNumber, const Where& where = Where::current());

// Closes every open file with its output written (every end of the program). Never raises;
// returns the number of the first error met (0 when all went well).
int CloseAllFiles();

// How far a file open for reading has been read, for a progress display: the bytes taken from
// the host so far and the file's size. Both 0 when it is not open for reading; never raises.
struct ReadProgress {
  std::int64_t bytesRead = 0;
  std::int64_t size = 0;
};
ReadProgress ReadProgressOf(int fileNumber);

// Where the files opened for appending go, and what a failure leaves of them. The menu keeps
// the default: the named file is appended to, and what was written before a failure stays.
// The batch commands choose otherwise.
enum class ExistingOutput {
  append,   // an output that exists is appended to
  refuse,   // an output that exists is error 58 (kOutputExists), with nothing written
  replace,  // an output that exists is replaced, whole, when its file is closed
};
struct OutputRule {
  ExistingOutput existing = ExistingOutput::append;
  // A file that is not closed by its operation (a run-time error, a break, a quit) is put
  // back as it was: a new output does not appear, one appended to is cut back to the bytes it
  // held. A new or replaced output is written under a temporary name in its folder and takes
  // its own name only when it is closed.
  bool wholeOrNothing = false;
  // Every file opened for appending is standard output, whatever its name.
  bool toStandardOutput = false;
};
// From now on; also forgets the outputs written so far (OutputsWritten). An output this rule
// has already written is appended to when it is opened again.
void SetOutputRule(const OutputRule& rule);

// The error of an output that exists when the rule refuses it ("File already exists").
inline constexpr int kOutputExists = 58;

// The host paths of the outputs closed whole since a whole-or-nothing rule was set, in order,
// each once (the menu's rule keeps no list).
const std::vector<std::string>& OutputsWritten();

// The first bytes of a file (at most `count`), looked at without opening it as a numbered file;
// empty when it cannot be read. Never raises.
std::string FirstBytesOf(std::string_view name, std::size_t count);
// The first bytes of standard input: `count`, or fewer at its end. Hears the host while it
// waits; a read error ends them.
std::string TakeStandardInputStart(std::size_t count);

// The next file opened for reading is standard input, whatever its name; `alreadyRead` holds
// its first bytes, taken from it before (to look at them), which are read first.
void ReadStandardInputNext(std::string alreadyRead);

// What the host said of the last file error raised: its reason (an errno value, 0 when the
// error is the program's own) and the host path of the file.
struct FileFailure {
  int hostError = 0;
  std::string path;
};
const FileFailure& LastFileFailure();

namespace files_testing {
// Files opened from now on get buffers of this many bytes instead of kFileBufferSize (0 gives
// that size back): with a few bytes, refills and writes fall inside every kind of line.
void SetBufferSize(std::size_t bytes);
}  // namespace files_testing

}  // namespace services
