// Sequential text files: numbered open files on the host file system, each with one large
// buffer, read by the line rules for CR, LF, 0 and 26 and written with CR LF.
#include "services/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "services/file_names.h"
#include "services/keyboard.h"
#include "services/shifted_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace services {
namespace {

using file_names::FileIdentity;
using file_names::NameKind;

constexpr std::size_t kBufferSize = limits::kFileBufferSize;
constexpr std::size_t kEndMarkSearch = 128;  // the append position is looked for this far back
constexpr char kEndMark = 26;

// Where an output's bytes go until it is closed.
enum class Placement {
  named,           // the named file itself (appended to)
  unnamed,         // an unnamed file in the named file's folder (O_TMPFILE), linked in at the close
  hidden,          // a hidden file beside the named one, renamed to it at the close
  standardOutput,  // the program's standard output
};

struct OpenFileRecord {
  FileMode mode = ForReading;
  int descriptor = -1;
  FileIdentity identity;
  std::string path;  // the host path of the name it was opened by
  Placement placement = Placement::named;
  std::string hiddenPath;   // hidden: the file's own name until the close
  bool replacing = false;   // unnamed or hidden: an existing file is replaced at the close
  off_t writeStart = 0;     // appending: where writing began
  std::string overwritten;  // appending: the bytes that stood from writeStart to heldBefore
  std::int64_t taken = 0;   // reading: the bytes taken from the host (or before, for standard input)
  std::unique_ptr<char[]> buffer;
  std::size_t position = 0;  // reading: the next byte of the buffer
  std::size_t fill = 0;      // reading: bytes in the buffer; appending: bytes waiting to be written
  bool dataMayRemain = true;
  bool flushedSinceLook = false;  // appending: a buffer went out since the host was last heard
  bool regular = true;            // a regular file: its writes never wait for a reader
  // Appending: where the units end, as offsets in the host file.
  off_t bufferStart = 0;      // of the buffer's first byte
  off_t unitEnd = 0;          // the end of the last whole unit given to the buffer
  off_t unitEndWritten = 0;   // the end of the last whole unit known to be in the host file
  off_t heldBefore = 0;       // the file's length when it was opened: never cut below it
  bool keepWithNext = false;  // the next line does not end its unit
  bool midUnit = false;       // the last line written did not end its unit
  Text line;  // reading: the last line read when not viewed in the buffer, its storage kept
};

std::array<std::unique_ptr<OpenFileRecord>, limits::kMaxFileNumber + 1> openFiles;

OutputRule outputRule;
std::vector<std::string> outputsWritten;
std::vector<FileIdentity> ownOutputs;  // the outputs this rule has written, to append to again
bool standardInputNext = false;
std::string standardInputStart;
FileFailure lastFailure;

// Raises a file error, noting what the host said (0 for nothing) about which file.
[[noreturn]] void RaiseFileError(int error, int hostError, const std::string& path, const Where& where) {
  lastFailure = {hostError, path};
  RaiseRuntimeError(error, where);
}

bool NumberInRange(int fileNumber) { return fileNumber >= 1 && fileNumber <= limits::kMaxFileNumber; }

OpenFileRecord* FileUnder(int fileNumber) {
  return NumberInRange(fileNumber) ? openFiles[static_cast<std::size_t>(fileNumber)].get() : nullptr;
}

// The errors of a host answer, by the class of failure it reports.
int OpenErrorFor(int hostError, FileMode mode) {
  switch (hostError) {
    case ENOTDIR:
    case ELOOP:
      return 76;
    case EISDIR:
    case EACCES:
    case EPERM:
      return 75;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return 70;
    case ENOSPC:
    case EDQUOT:
      return 61;
    case EMFILE:
    case ENFILE:
    case EMLINK:
      return 67;
    case EIO:
      return 57;
    case ENXIO:
    case ENODEV:
      return 68;
    case ENAMETOOLONG:
      return 64;
    default:
      return mode == ForReading ? 53 : 75;
  }
}

int WriteErrorFor(int hostError) {
  switch (hostError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return 70;
    case EIO:
      return 57;
    default:
      return 75;
  }
}

int ReadErrorFor(int hostError) { return hostError == EISDIR ? 75 : 57; }

// A missing file for reading is 53; a missing directory on its way is 76.
int MissingForReading(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  struct stat status {};
  return (stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) ? 53 : 76;
}

// The host answers ENOENT for a missing file and for a missing directory alike.
int OpenFailure(int hostError, FileMode mode, const std::string& path) {
  if (hostError == ENOENT) return mode == ForReading ? MissingForReading(path) : 76;
  return OpenErrorFor(hostError, mode);
}

int OpenRetrying(const std::string& path, int flags) {
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), flags, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Takes, without waiting, the locks that other programs on this host take, of both kinds: a
// shared one for an input (so that a file may be read under two numbers at once), an
// exclusive one for an output. False when another holder's lock stands in the way; a host or
// a file system without such locks goes on without them.
bool TakeLocks(int descriptor, FileMode mode) {
#if defined(__EMSCRIPTEN__)
  (void)descriptor;
  (void)mode;
  return true;
#else
  auto heldElsewhere = [](int result) {
    return result != 0 && errno != ENOLCK && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP;
  };
  int result = 0;
  do {
    result = ::flock(descriptor, (mode == ForReading ? LOCK_SH : LOCK_EX) | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (heldElsewhere(result)) return false;
  struct flock whole {};  // from the first byte to beyond the last; l_pid stays 0
  whole.l_type = mode == ForReading ? F_RDLCK : F_WRLCK;
  whole.l_whence = SEEK_SET;
  do {
    result = ::fcntl(descriptor, F_OFD_SETLK, &whole);
  } while (result != 0 && errno == EINTR);
  return !heldElsewhere(result);
#endif
}

// The host file for the mode, opened and locked (error 70 when another program holds it). Not
// blocking in the opening itself: a named pipe with no writer would hold it for ever. A named
// pipe to append to is opened for writing only, so that the program is not its own reader;
// with no reader the host refuses it (ENXIO, error 68). An output this opening created and
// another program locked at once is left to that program: it may be writing it.
int OpenHostFile(const std::string& path, FileMode mode, struct stat& status, const Where& where) {
  struct stat named {};
  const bool pipe = mode == ForAppending && stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
  const int flags = (mode == ForReading ? O_RDONLY : (pipe ? O_WRONLY : O_RDWR | O_CREAT)) | O_CLOEXEC | O_NONBLOCK;
  const int descriptor = OpenRetrying(path, flags);
  if (descriptor < 0) RaiseFileError(OpenFailure(errno, mode, path), errno, path, where);
  auto fail = [&](int error, int hostError) {
    ::close(descriptor);
    RaiseFileError(error, hostError, path, where);
  };
  if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) fail(57, errno);
  if (fstat(descriptor, &status) != 0) fail(57, errno);
  if (S_ISDIR(status.st_mode)) fail(75, EISDIR);
  if (S_ISREG(status.st_mode) && !TakeLocks(descriptor, mode)) fail(70, 0);
  return descriptor;
}

// Releases the number; the host's answer to the closing, or 0.
int Release(int fileNumber) {
  std::unique_ptr<OpenFileRecord> file = std::move(openFiles[static_cast<std::size_t>(fileNumber)]);
  if (::close(file->descriptor) != 0 && errno != EINTR) return WriteErrorFor(errno);
  return 0;
}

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

// Puts an output back as it was at its opening: a new or replacing one is dropped (an unnamed
// file vanishes when closed), one appended to gets back its length and the end-mark bytes that
// were written over. Standard output and other streams keep what they were given.
void PutBackAsOpened(const OpenFileRecord& file) {
  if (file.placement == Placement::hidden) (void)::unlink(file.hiddenPath.c_str());
  if (file.placement != Placement::named || !file.regular) return;
  if (::ftruncate(file.descriptor, file.heldBefore) != 0) return;
  if (!file.overwritten.empty()) (void)::pwrite(file.descriptor, file.overwritten.data(), file.overwritten.size(), file.writeStart);
}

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

// Writes the whole units waiting in the buffer; the start of an unfinished one stays.
void WriteWholeUnits(int fileNumber, OpenFileRecord& file, const Where& where) {
  if (file.unitEnd > file.bufferStart) {
    WriteOut(fileNumber, file, static_cast<std::size_t>(file.unitEnd - file.bufferStart), where);
  }
}

// A unit longer than the buffer, written as it comes: a full buffer goes out whole.
void Put(int fileNumber, OpenFileRecord& file, const char* bytes, std::size_t count, const Where& where) {
  while (count > 0) {
    const std::size_t piece = std::min(count, kBufferSize - file.fill);
    std::memcpy(file.buffer.get() + file.fill, bytes, piece);
    file.fill += piece;
    bytes += piece;
    count -= piece;
    if (file.fill == kBufferSize) WriteOut(fileNumber, file, file.fill, where);
  }
}

// Fills the buffer with the next bytes of the file; false at the end of the data.
bool Refill(OpenFileRecord& file, const Where& where) {
  keyboard::PumpEvents();  // once a buffer: a long run still hears a signal or a closed window
  for (;;) {
    const ssize_t got = ::read(file.descriptor, file.buffer.get(), kBufferSize);
    if (got < 0 && errno == EINTR) {
      keyboard::PumpEvents();  // a signal that ends a blocked read ends the program
      continue;
    }
    if (got < 0) RaiseFileError(ReadErrorFor(errno), errno, file.path, where);
    file.position = 0;
    file.fill = static_cast<std::size_t>(got);
    file.taken += got;
    return got > 0;
  }
}

// Whether a line is left: not at the end of the data and not at an end mark. The byte looked
// at is not consumed.
bool DataRemains(OpenFileRecord& file, const Where& where) {
  if (!file.dataMayRemain) return false;
  if (file.position == file.fill && !Refill(file, where)) file.dataMayRemain = false;
  if (file.dataMayRemain && file.buffer[file.position] == kEndMark) file.dataMayRemain = false;
  return file.dataMayRemain;
}

constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> special{};
  special[0] = special[10] = special[13] = special[26] = true;
  return special;
}();

#if defined(__SSE2__)
// A mask of the bytes below 32 among the sixteen at `from`: the bytes 0, 10, 13 and 26 are
// among them, and ordinary text has no others but a tab now and then.
inline std::uint64_t ControlMask(const char* from) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(31)), bytes)));
}

// The first of the bytes 0, 10, 13 and 26 among those the mask marks from `from` on, or null.
inline const char* FirstSpecialAmong(const char* from, std::uint64_t mask) {
  for (; mask != 0; mask &= mask - 1) {
    const char* const at = from + __builtin_ctzll(mask);
    if (kSpecialBytes[static_cast<unsigned char>(*at)]) return at;
  }
  return nullptr;
}
#endif

// The first of the bytes 0, 10, 13 and 26 in [from, to), or `to`. Ordinary text is scanned
// sixteen bytes at a time where the processor allows it, then in groups of four, so that a
// line of up to 80 characters is found without a loop whose length depends on it.
inline const char* FindSpecialByte(const char* from, const char* to) {
#if defined(__SSE2__)
  if (to - from >= 16) {  // a short line (a count line) ends within the first sixteen
    if (const char* const special = FirstSpecialAmong(from, ControlMask(from))) return special;
    from += 16;
  }
  while (to - from >= 64) {
    const std::uint64_t mask =
        ControlMask(from) | ControlMask(from + 16) << 16 | ControlMask(from + 32) << 32 | ControlMask(from + 48) << 48;
    if (const char* const special = FirstSpecialAmong(from, mask)) return special;
    from += 64;
  }
  while (to - from >= 16) {
    if (const char* const special = FirstSpecialAmong(from, ControlMask(from))) return special;
    from += 16;
  }
#endif
  while (from < to && !kSpecialBytes[static_cast<unsigned char>(*from)]) ++from;
  return from;
}

#if defined(__SSE2__)
// Shifts the whole ordinary lines at the start of [from, from + count) into `to`: lines whose
// codes all stay within 0-255 when shifted, with none of 0, 10, 13 and 26 but the CR LF that
// ends each one, and clearly shorter than the longest text. Sixty-four bytes at a time, the
// CR LF kept; returns the bytes of the lines done, 0 when the first is not such a line.
std::size_t ShiftOrdinaryLines(char* to, const char* from, std::size_t count, int shift) {
  const __m128i steps = _mm_set1_epi8(static_cast<char>(shift));
  const __m128i lows = _mm_set1_epi8(static_cast<char>(std::max(0, -shift)));
  const __m128i highs = _mm_set1_epi8(static_cast<char>(std::min(255, 255 - shift)));
  struct Masks {
    std::uint64_t cr = 0, lf = 0, fine = 0;  // fine: a code within the range, or a CR or LF, and not 0 or 26
  };
  auto block = [&](std::size_t at, int lane, Masks& masks) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
    const __m128i crs = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(13));
    const __m128i lfs = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(10));
    const __m128i lineEnds = _mm_or_si128(crs, lfs);
    const __m128i inside = _mm_cmpeq_epi8(_mm_or_si128(_mm_subs_epu8(bytes, highs), _mm_subs_epu8(lows, bytes)),
                                          _mm_setzero_si128());
    const __m128i bad = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kEndMark)));
    const int shiftBy = 16 * lane;
    masks.cr |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(crs))} << shiftBy;
    masks.lf |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(lfs))} << shiftBy;
    masks.fine |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_andnot_si128(bad, _mm_or_si128(inside, lineEnds))))}
                  << shiftBy;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), _mm_add_epi8(bytes, _mm_andnot_si128(lineEnds, steps)));
  };
  std::size_t lineStart = 0;               // of the line not yet known to end
  std::uint64_t carriageReturnBefore = 0;  // the bytes before ended with a CR
  for (std::size_t i = 0; i + 64 <= count && i + 64 - lineStart <= limits::kMaxTextLength; i += 64) {
    Masks masks;
    for (int lane = 0; lane < 4; ++lane) block(i + 16 * static_cast<std::size_t>(lane), lane, masks);
    if (~masks.fine != 0 || masks.lf != (masks.cr << 1 | carriageReturnBefore)) break;  // every LF right after a CR
    if (masks.lf != 0) lineStart = i + 64 - static_cast<std::size_t>(__builtin_clzll(masks.lf));  // after the last LF
    carriageReturnBefore = masks.cr >> 63;
  }
  return lineStart;
}
#endif

[[gnu::always_inline]] inline void AddToLine(Text& line, const char* bytes, std::size_t count, const Where& where) {
  if (line.size() + count > static_cast<std::size_t>(limits::kMaxTextLength)) RaiseRuntimeError(5, where);
  line.append(bytes, count);
}

// Where appending starts: at the first end mark among the last 128 bytes when every byte from
// it to the end is an end mark too (padding after the last line), else at the end, so that no
// byte but padding is ever written over; -1 when the host cannot read them (errno tells why).
// `status` is the file's, as the opening found it.
off_t AppendPosition(int descriptor, const struct stat& status) {
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return 0;
  const off_t from = std::max<off_t>(0, status.st_size - static_cast<off_t>(kEndMarkSearch));
  char tail[kEndMarkSearch];
  const ssize_t got = ::pread(descriptor, tail, sizeof tail, from);
  if (got < 0) return -1;
  const char* const end = tail + got;
  const char* const mark = std::find(static_cast<const char*>(tail), end, kEndMark);
  const bool padding = mark != end && std::all_of(mark, end, [](char c) { return c == kEndMark; });
  return padding ? from + (mark - tail) : status.st_size;
}

void CheckFreeNumber(int fileNumber, const Where& where) {
  if (fileNumber == -1) RaiseRuntimeError(5, where);
  if (!NumberInRange(fileNumber)) RaiseRuntimeError(52, where);
  if (FileUnder(fileNumber) != nullptr) RaiseRuntimeError(55, where);
}

std::unique_ptr<char[]> NewBuffer(std::size_t size, int descriptor, const Where& where) {
  try {
    return std::make_unique_for_overwrite<char[]>(size);
  } catch (const std::bad_alloc&) {
    ::close(descriptor);
    RaiseRuntimeError(7, where);
  }
}

// Standard input or output under the number: a stream, read or written as it comes.
void OpenStandardStream(int fileNumber, FileMode mode, const Where& where) {
  CheckFreeNumber(fileNumber, where);
  const int stream = mode == ForReading ? STDIN_FILENO : STDOUT_FILENO;
  const std::string path = mode == ForReading ? "standard input" : "standard output";
  const int descriptor = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
  if (descriptor < 0) RaiseFileError(mode == ForReading ? 53 : 75, errno, path, where);
  auto file = std::make_unique<OpenFileRecord>();
  file->mode = mode;
  file->descriptor = descriptor;
  file->path = path;
  file->regular = false;
  if (mode == ForReading) {
    const std::string start = std::exchange(standardInputStart, {});
    standardInputNext = false;
    file->buffer = NewBuffer(std::max(kBufferSize, start.size()), descriptor, where);
    std::memcpy(file->buffer.get(), start.data(), start.size());
    file->fill = start.size();
    file->taken = static_cast<std::int64_t>(start.size());
  } else {
    file->placement = Placement::standardOutput;
    file->buffer = NewBuffer(kBufferSize, descriptor, where);
  }
  openFiles[static_cast<std::size_t>(fileNumber)] = std::move(file);
}

bool OwnOutput(const FileIdentity& identity) {
  return std::any_of(ownOutputs.begin(), ownOutputs.end(),
                     [&](const FileIdentity& own) { return file_names::SameFile(own, identity); });
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// A name beside `path` that no file has yet: a dot, the name, a dot and six random letters.
std::string HiddenNameBeside(const std::string& path) {
  static unsigned long long seed = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ (static_cast<long long>(getpid()) << 32));
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string letters(6, 'a');
  for (char& letter : letters) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    letter = static_cast<char>('a' + (seed >> 33) % 26);
  }
  return folder + "." + name + "." + letters;
}

// Where the rule puts an output named `path`: the named file, or a file of its own in the
// same folder that takes the name at the close. Errors 58 and the opening's own.
Placement PlacementFor(const std::string& path, const FileIdentity& wanted, bool& replacing, const Where& where) {
  replacing = false;
  if (outputRule.existing == ExistingOutput::append && !outputRule.wholeOrNothing) return Placement::named;
  struct stat link {};
  const bool exists = ::lstat(path.c_str(), &link) == 0;
  if (!exists) return Placement::unnamed;
  struct stat status {};
  const bool regular = ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  if (regular && OwnOutput(wanted)) return Placement::named;  // written by this rule: added to
  if (outputRule.existing == ExistingOutput::refuse) RaiseFileError(kOutputExists, EEXIST, path, where);
  if (outputRule.existing == ExistingOutput::append || (!regular && S_ISLNK(link.st_mode) == 0)) {
    return Placement::named;  // a pipe or a device takes what it is given
  }
  replacing = true;
  return Placement::unnamed;
}

// Opens a file of its own for an output to be named `path` at the close: unnamed where the
// file system allows it, so that an end at any moment leaves nothing, else hidden beside it.
int OpenOwnFile(OpenFileRecord& file, struct stat& status, const Where& where) {
  const std::string folder = FolderOf(file.path);
  // An unnamed file is named through /proc at the close: without it, a hidden one is used.
  int descriptor = -1;
  errno = EOPNOTSUPP;
  if (::access("/proc/self/fd", X_OK) == 0) descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (descriptor < 0 && errno != ENOENT && errno != ENOTDIR && errno != EACCES && errno != EROFS) {
    file.placement = Placement::hidden;
    do {
      file.hiddenPath = HiddenNameBeside(file.path);
      descriptor = ::open(file.hiddenPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EEXIST);
  }
  if (descriptor < 0) RaiseFileError(OpenFailure(errno, ForAppending, file.path), errno, file.path, where);
  if (file.replacing) {  // the new file keeps the access rights of the one it replaces
    struct stat old {};
    if (::stat(file.path.c_str(), &old) == 0) (void)::fchmod(descriptor, old.st_mode & 07777);
  }
  if (fstat(descriptor, &status) != 0 || !TakeLocks(descriptor, ForAppending)) {  // locked as any output
    const int error = errno;
    if (file.placement == Placement::hidden) (void)::unlink(file.hiddenPath.c_str());
    ::close(descriptor);
    RaiseFileError(S_ISREG(status.st_mode) ? 70 : 57, error, file.path, where);
  }
  return descriptor;
}

// Gives a file of its own its name; errno is set when that fails.
bool NameOwnFile(const OpenFileRecord& file) {
  const bool refuseExisting = !file.replacing;  // a file that appeared since the opening stays
  if (file.placement == Placement::hidden) {
    if (!refuseExisting) return ::rename(file.hiddenPath.c_str(), file.path.c_str()) == 0;
    const bool linked = ::link(file.hiddenPath.c_str(), file.path.c_str()) == 0;
    const int error = errno;
    (void)::unlink(file.hiddenPath.c_str());
    errno = error;
    return linked;
  }
  // An unnamed file is linked under a new name: the name itself, or a hidden one renamed over it.
  const std::string target = refuseExisting ? file.path : HiddenNameBeside(file.path);
  const std::string self = "/proc/self/fd/" + std::to_string(file.descriptor);
  bool linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
  if (!linked && errno == ENOENT) linked = ::linkat(file.descriptor, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0;
  if (!linked || refuseExisting) return linked;
  if (::rename(target.c_str(), file.path.c_str()) == 0) return true;
  const int error = errno;
  (void)::unlink(target.c_str());
  errno = error;
  return false;
}

// The output is done: a file of its own takes its name, and the output counts as written.
void FinishOutput(int fileNumber, OpenFileRecord& file, const Where& where) {
  if (file.placement == Placement::standardOutput) return;
  if ((file.placement == Placement::unnamed || file.placement == Placement::hidden) && !NameOwnFile(file)) {
    const int hostError = errno;
    const std::string path = file.path;
    PutBackAsOpened(file);
    Release(fileNumber);
    RaiseFileError(hostError == EEXIST ? kOutputExists : WriteErrorFor(hostError), hostError, path, where);
  }
  if (!outputRule.wholeOrNothing) return;  // the menu's rule keeps no list: nothing grows with use
  const FileIdentity written = file_names::IdentityOf(file.path);
  if (!OwnOutput(written)) ownOutputs.push_back(written);
  if (std::find(outputsWritten.begin(), outputsWritten.end(), file.path) == outputsWritten.end()) {
    outputsWritten.push_back(file.path);
  }
}

}  // namespace

void OpenFile(std::string_view name, int fileNumber, FileMode mode, const Where& where) {
  if ((mode == ForReading && standardInputNext) || (mode == ForAppending && outputRule.toStandardOutput)) {
    return OpenStandardStream(fileNumber, mode, where);
  }
  const file_names::MappedName mapped = file_names::MapFileName(name);
  if (mapped.kind == NameKind::empty) RaiseRuntimeError(52, where);
  if (mapped.kind == NameKind::refused) RaiseRuntimeError(64, where);
  CheckFreeNumber(fileNumber, where);
  if (mapped.kind == NameKind::device) RaiseRuntimeError(68, where);
  if (mapped.kind == NameKind::drive) RaiseRuntimeError(76, where);

  Placement placement = Placement::named;
  bool replacing = false;
  FileIdentity wanted;
  if (mode == ForAppending) {
    wanted = file_names::IdentityOf(mapped.path);
    for (const auto& open : openFiles) {
      if (open && file_names::SameFile(open->identity, wanted)) RaiseRuntimeError(55, where);
    }
    placement = PlacementFor(mapped.path, wanted, replacing, where);
  }

  auto file = std::make_unique<OpenFileRecord>();
  try {
    file->buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  } catch (const std::bad_alloc&) {
    RaiseRuntimeError(7, where);
  }
  file->path = mapped.path;
  file->placement = placement;
  file->replacing = replacing;
  struct stat status {};
  const int descriptor =
      placement == Placement::named ? OpenHostFile(mapped.path, mode, status, where) : OpenOwnFile(*file, status, where);
  auto fail = [&](int error, int hostError) {
    if (file->placement == Placement::hidden) (void)::unlink(file->hiddenPath.c_str());
    ::close(descriptor);
    RaiseFileError(error, hostError, mapped.path, where);
  };
  file->mode = mode;
  file->descriptor = descriptor;
  // A file of its own takes the output's name at its closing: its path is the one found above.
  file->identity = placement == Placement::named
                       ? file_names::IdentityOfOpen(descriptor, status.st_dev, status.st_ino, mapped.path)
                       : FileIdentity{true, status.st_dev, status.st_ino, wanted.canonicalPath};
  file->regular = S_ISREG(status.st_mode);
  file->heldBefore = file->regular ? status.st_size : 0;
  if (mode == ForAppending) {
    const off_t position = AppendPosition(descriptor, status);
    if (position < 0) fail(ReadErrorFor(errno), errno);
    if (position > 0 && ::lseek(descriptor, position, SEEK_SET) < 0) fail(75, errno);
    file->bufferStart = file->unitEnd = file->unitEndWritten = file->writeStart = position;
    if (position < file->heldBefore) {  // end-mark bytes to be written over: known for a put-back
      file->overwritten.resize(static_cast<std::size_t>(file->heldBefore - position));
      if (::pread(descriptor, file->overwritten.data(), file->overwritten.size(), position) !=
          static_cast<ssize_t>(file->overwritten.size())) {
        fail(ReadErrorFor(errno), errno);
      }
    }
  } else {
    posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  openFiles[static_cast<std::size_t>(fileNumber)] = std::move(file);
}

std::string_view ReadLine(int fileNumber, const Where& where) {
  OpenFileRecord* const file = FileUnder(fileNumber);
  if (file == nullptr) RaiseRuntimeError(52, where);
  if (file->mode != ForReading) RaiseRuntimeError(62, where);
  if (!DataRemains(*file, where)) RaiseRuntimeError(62, where);

  // The usual line, wholly in the buffer with the CR LF that ends it, is viewed where it is;
  // any other goes through the rules one special byte at a time below, into the file's text.
  {
    const char* const start = file->buffer.get() + file->position;
    const char* const end = file->buffer.get() + file->fill;
    const char* const special = FindSpecialByte(start, end);
    if (end - special >= 2 && special[0] == 13 && special[1] == 10 && special - start <= limits::kMaxTextLength) {
      file->position = static_cast<std::size_t>(special + 2 - file->buffer.get());
      return std::string_view(start, static_cast<std::size_t>(special - start));
    }
  }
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

bool AtEnd(int fileNumber, const Where& where) {
  OpenFileRecord* const file = FileUnder(fileNumber);
  if (file == nullptr) RaiseRuntimeError(52, where);
  if (file->mode != ForReading) RaiseRuntimeError(54, where);
  return !DataRemains(*file, where);
}

namespace {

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
bool LineFits(const OpenFileRecord& file, std::size_t length) { return file.fill + length + 2 <= kBufferSize; }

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

}  // namespace

void WriteLine(int fileNumber, std::string_view text, const Where& where) {
  OpenFileRecord& file = OutputFile(fileNumber, where);
  MakeRoom(fileNumber, file, text.size(), where);
  if (LineFits(file, text.size())) {  // the usual case
    CopyCodes(file.buffer.get() + file.fill, text);
    EndLineInBuffer(file, text.size());
    return;
  }
  Put(fileNumber, file, text.data(), text.size(), where);
  Put(fileNumber, file, "\r\n", 2, where);
  NoteLineWritten(file);
}

void WriteNumberLine(int fileNumber, number x, const Where& where) {
  if (BufferWithRoom(fileNumber, kLongestNumberText, where) == nullptr) {
    return WriteLine(fileNumber, HeldNumberText(x), where);
  }
  OpenFileRecord& output = OutputFile(fileNumber, where);
  char* const start = output.buffer.get() + output.fill;
  EndLineInBuffer(output, static_cast<std::size_t>(WriteNumberText(x, start) - start));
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

void CopyShiftedLines(int from, int to, int shift, const Where& where) {
  while (!AtEnd(from, where)) {
#if defined(__SSE2__)
    // Whole runs of ordinary lines go from buffer to buffer at once; any other line, and the
    // lines where a buffer ends, the usual way.
    OpenFileRecord& in = *FileUnder(from);
    OpenFileRecord* const out = FileUnder(to);
    if (out != nullptr && out->mode == ForAppending && !out->flushedSinceLook && !out->keepWithNext && shift >= -255 &&
        shift <= 255) {
      const std::size_t done = ShiftOrdinaryLines(out->buffer.get() + out->fill, in.buffer.get() + in.position,
                                                  std::min(in.fill - in.position, kBufferSize - out->fill), shift);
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

void KeepWithNextLine(int fileNumber, const Where& where) {
  OpenFileRecord* const file = FileUnder(fileNumber);
  if (file == nullptr) RaiseRuntimeError(52, where);
  if (file->mode != ForAppending) RaiseRuntimeError(54, where);
  file->keepWithNext = true;
}

void CloseFile(int fileNumber, const Where& where) {
  OpenFileRecord* const file = FileUnder(fileNumber);
  if (file == nullptr) return;
  if (file->mode == ForAppending) {
    if (file->midUnit) DropUnfinishedUnit(*file);  // the program's end between the lines of a unit
    WriteOut(fileNumber, *file, file->fill, where);
    FinishOutput(fileNumber, *file, where);
  }
  const std::string path = file->path;
  if (const int error = Release(fileNumber); error != 0) RaiseFileError(error, errno, path, where);
}

int CloseAllFiles() {
  int firstError = 0;
  for (int fileNumber = 1; fileNumber <= limits::kMaxFileNumber; ++fileNumber) {
    try {
      // Under the batch's rule, an output still open here was not finished by its operation.
      const OpenFileRecord* const file = FileUnder(fileNumber);
      if (file != nullptr && file->mode == ForAppending && outputRule.wholeOrNothing) {
        GiveUp(fileNumber, *file, file->bufferStart);
        continue;
      }
      CloseFile(fileNumber);
    } catch (const ProgramEnd& end) {
      if (firstError == 0) firstError = end.error;
    }
  }
  return firstError;
}

std::size_t ReadBytes(int fileNumber, char* to, std::size_t size, const Where& where) {
  OpenFileRecord* file = FileUnder(fileNumber);
  if (file == nullptr) RaiseRuntimeError(52, where);
  if (file->mode != ForReading) RaiseRuntimeError(54, where);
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
  if (::lseek(file->descriptor, 0, SEEK_SET) < 0) RaiseRuntimeError(75, where);
  file->position = file->fill = 0;
  file->dataMayRemain = true;
}

ReadProgress ReadProgressOf(int fileNumber) {
  const OpenFileRecord* const file = FileUnder(fileNumber);
  if (file == nullptr || file->mode != ForReading) return {};
  if (!file->regular) return {file->taken, 0};
  struct stat status {};
  const off_t position = ::lseek(file->descriptor, 0, SEEK_CUR);
  if (position < 0 || fstat(file->descriptor, &status) != 0) return {};
  return {position, S_ISREG(status.st_mode) ? status.st_size : 0};
}


void SetOutputRule(const OutputRule& rule) {
  outputRule = rule;
  outputsWritten.clear();
  ownOutputs.clear();
  lastFailure = {};
}

const std::vector<std::string>& OutputsWritten() { return outputsWritten; }

void ReadStandardInputNext(std::string alreadyRead) {
  standardInputNext = true;
  standardInputStart = std::move(alreadyRead);
}

const FileFailure& LastFileFailure() { return lastFailure; }

namespace {

// Up to `count` bytes from the descriptor, fewer only at its end or an error.
std::string ReadUpTo(int descriptor, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t piece = ::read(descriptor, bytes.data() + got, count - got);
    if (piece < 0 && errno == EINTR) {
      keyboard::PumpEvents();  // a signal that ends a blocked read ends the program
      continue;
    }
    if (piece <= 0) break;
    got += static_cast<std::size_t>(piece);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

std::string FirstBytesOf(std::string_view name, std::size_t count) {
  const file_names::MappedName mapped = file_names::MapFileName(name);
  if (mapped.kind != NameKind::hostPath) return {};
  const int descriptor = ::open(mapped.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return {};
  struct stat status {};
  std::string bytes;
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) bytes = ReadUpTo(descriptor, count);
  ::close(descriptor);
  return bytes;
}

std::string TakeStandardInputStart(std::size_t count) { return ReadUpTo(STDIN_FILENO, count); }

}  // namespace services
