// Where outputs go under the output rule (the named file, a file of its own named at the close,
// standard output), what a failure leaves of them, and standard input as a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "services/file_table.h"
#include "services/files.h"
#include "services/keyboard.h"

namespace services {

namespace file_table {

OutputRule outputRule;
bool standardInputNext = false;

namespace {

std::vector<std::string> outputsWritten;
std::vector<FileIdentity> ownOutputs;  // the outputs this rule has written, to append to again
std::string standardInputStart;
FileFailure lastFailure;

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

}  // namespace

void RaiseFileError(int error, int hostError, const std::string& path, const Where& where) {
  lastFailure = {hostError, path};
  RaiseRuntimeError(error, where);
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
    file->capacity = std::max(bufferSizeOfNewFiles, start.size());
    file->buffer = NewBuffer(file->capacity, descriptor, where);
    std::memcpy(file->buffer.get(), start.data(), start.size());
    file->fill = start.size();
    file->taken = static_cast<std::int64_t>(start.size());
  } else {
    file->placement = Placement::standardOutput;
    file->capacity = bufferSizeOfNewFiles;
    file->buffer = NewBuffer(file->capacity, descriptor, where);
  }
  openFiles[static_cast<std::size_t>(fileNumber)] = std::move(file);
  LineMayMove(fileNumber);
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
  static const bool hostNamesOpenFiles = ::access("/proc/self/fd", X_OK) == 0;  // asked once a run
  if (hostNamesOpenFiles) descriptor = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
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
  // A new file of its own is the file its opening found, under the path resolved then.
  const bool newOwnFile = (file.placement == Placement::unnamed || file.placement == Placement::hidden) && !file.replacing;
  const FileIdentity written = newOwnFile ? file.identity : file_names::IdentityOf(file.path);
  if (!OwnOutput(written)) ownOutputs.push_back(written);
  if (std::find(outputsWritten.begin(), outputsWritten.end(), file.path) == outputsWritten.end()) {
    outputsWritten.push_back(file.path);
  }
}

}  // namespace file_table

using namespace file_table;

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
