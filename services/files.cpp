// Sequential text files: the table of numbered open files on the host file system, each with
// one large buffer; the host's answers as run-time errors; opening and closing.
#include "services/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "services/file_table.h"

namespace services {

namespace file_table {

std::array<std::unique_ptr<OpenFileRecord>, limits::kMaxFileNumber + 1> openFiles;
std::size_t bufferSizeOfNewFiles = limits::kFileBufferSize;
#ifndef NDEBUG
std::array<std::uint64_t, limits::kMaxFileNumber + 1> readGenerations{};
#endif

namespace {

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

// A missing file for reading is 53; a missing directory on its way is 76.
int MissingForReading(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  struct stat status {};
  return (stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) ? 53 : 76;
}

int OpenRetrying(const std::string& path, int flags) {
  int descriptor = -1;
  do {
    descriptor = ::open(path.c_str(), flags, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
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

}  // namespace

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

// The host answers ENOENT for a missing file and for a missing directory alike.
int OpenFailure(int hostError, FileMode mode, const std::string& path) {
  if (hostError == ENOENT) return mode == ForReading ? MissingForReading(path) : 76;
  return OpenErrorFor(hostError, mode);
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

// Releases the number; the host's answer to the closing, or 0.
int Release(int fileNumber) {
  LineMayMove(fileNumber);
  std::unique_ptr<OpenFileRecord> file = std::move(openFiles[static_cast<std::size_t>(fileNumber)]);
  if (::close(file->descriptor) != 0 && errno != EINTR) return WriteErrorFor(errno);
  return 0;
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

}  // namespace file_table

using namespace file_table;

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
    file->capacity = bufferSizeOfNewFiles;
    file->buffer = std::make_unique_for_overwrite<char[]>(file->capacity);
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
  LineMayMove(fileNumber);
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

namespace files_testing {

void SetBufferSize(std::size_t bytes) { bufferSizeOfNewFiles = bytes > 0 ? bytes : std::size_t{limits::kFileBufferSize}; }

}  // namespace files_testing

ReadProgress ReadProgressOf(int fileNumber) {
  const OpenFileRecord* const file = FileUnder(fileNumber);
  if (file == nullptr || file->mode != ForReading) return {};
  if (!file->regular) return {file->taken, 0};
  struct stat status {};
  const off_t position = ::lseek(file->descriptor, 0, SEEK_CUR);
  if (position < 0 || fstat(file->descriptor, &status) != 0) return {};
  return {position, S_ISREG(status.st_mode) ? status.st_size : 0};
}

}  // namespace services
