// Numbered sequential text files: opened for reading or appending, read line by line with the
// byte rules for CR, LF, 0 and 26, written with CR LF, closed with their output written.
#pragma once

#include <cstdint>

#include "services/runtime_error.h"
#include "services/text.h"

namespace services {

enum FileMode { ForReading = 1, ForAppending = 8 };

void OpenFile(std::string_view name, int fileNumber, FileMode mode, const Where& where = Where::current());
// The next line of a file open for reading. The line is kept in the open file and stays valid
// until the next ReadLine or CloseFile of that number: assigning it to a text copies it.
const Text& ReadLine(int fileNumber, const Where& where = Where::current());
bool AtEnd(int fileNumber, const Where& where = Where::current());
void WriteLine(int fileNumber, std::string_view text, const Where& where = Where::current());
void CloseFile(int fileNumber, const Where& where = Where::current());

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

}  // namespace services
