// The file service's own: the record of an open file, the table of them and the steps that its
// parts (files.cpp, file_reading.cpp, file_writing.cpp, file_outputs.cpp) share. Nothing else
// includes it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/limits.h"
#include "services/file_names.h"
#include "services/files.h"

namespace services::file_table {

using file_names::FileIdentity;
using file_names::NameKind;

inline constexpr std::size_t kEndMarkSearch = limits::kEndMarkSearch;
inline constexpr char kEndMark = 26;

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
  std::size_t capacity = 0;  // bytes the buffer holds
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

extern std::array<std::unique_ptr<OpenFileRecord>, limits::kMaxFileNumber + 1> openFiles;
extern std::size_t bufferSizeOfNewFiles;  // files_testing::SetBufferSize

#ifndef NDEBUG
// Moves on at every read, end test, opening and closing of the number (LineView's check).
extern std::array<std::uint64_t, limits::kMaxFileNumber + 1> readGenerations;
#endif
// A line viewed from now on may be gone.
inline void LineMayMove([[maybe_unused]] int fileNumber) {
#ifndef NDEBUG
  ++readGenerations[static_cast<std::size_t>(fileNumber)];
#endif
}

inline bool NumberInRange(int fileNumber) { return fileNumber >= 1 && fileNumber <= limits::kMaxFileNumber; }

inline OpenFileRecord* FileUnder(int fileNumber) {
  return NumberInRange(fileNumber) ? openFiles[static_cast<std::size_t>(fileNumber)].get() : nullptr;
}

// The output rule and what it has written (file_outputs.cpp).
extern OutputRule outputRule;
extern bool standardInputNext;

// Raises a file error, noting what the host said (0 for nothing) about which file.
[[noreturn]] void RaiseFileError(int error, int hostError, const std::string& path, const Where& where);

// The run-time errors of a host's answers (files.cpp).
int WriteErrorFor(int hostError);
int ReadErrorFor(int hostError);
int OpenFailure(int hostError, FileMode mode, const std::string& path);
// Takes the locks of an open file without waiting; false when another holder's lock stands in
// the way.
bool TakeLocks(int descriptor, FileMode mode);
// Errors 5, 52 and 55 for a number that cannot take a file.
void CheckFreeNumber(int fileNumber, const Where& where);
// A buffer of `size` bytes, or error 7 (the descriptor closed first).
std::unique_ptr<char[]> NewBuffer(std::size_t size, int descriptor, const Where& where);
// Releases the number; the host's answer to the closing, or 0.
int Release(int fileNumber);

// Writing (file_writing.cpp): the waiting bytes out, a unit begun and not ended dropped, and an
// output given up before its close.
void WriteOut(int fileNumber, OpenFileRecord& file, std::size_t count, const Where& where);
void DropUnfinishedUnit(OpenFileRecord& file);
void GiveUp(int fileNumber, const OpenFileRecord& file, off_t reached);

// The output rule's openings and closings (file_outputs.cpp).
void OpenStandardStream(int fileNumber, FileMode mode, const Where& where);
Placement PlacementFor(const std::string& path, const FileIdentity& wanted, bool& replacing, const Where& where);
int OpenOwnFile(OpenFileRecord& file, struct stat& status, const Where& where);
void PutBackAsOpened(const OpenFileRecord& file);
void FinishOutput(int fileNumber, OpenFileRecord& file, const Where& where);

}  // namespace services::file_table
