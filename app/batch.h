// The batch commands: the menu's operations run on the files named on the command line, one
// after the other, with no screen to see (they print to an invisible one).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "services/file_names.h"
#include "services/files.h"

namespace app {

// The progress line of a file that takes long, on a terminal: the file's name, a bar, the
// percentage of its bytes read and the bytes read per second. It appears once a file has taken
// half a second, is redrawn at most ten times a second and is cleared when the file is done.
class BatchProgress {
 public:
  // No display at all without a terminal.
  explicit BatchProgress(std::FILE* terminal) : terminal_(terminal) {}
  ~BatchProgress() { endFile(); }
  BatchProgress(const BatchProgress&) = delete;
  BatchProgress& operator=(const BatchProgress&) = delete;

  void startFile(const std::string& name);
  // Looks at the clock; called at every event pump of the batch host, once for every buffer.
  void update();
  void endFile();

 private:
  using Clock = std::chrono::steady_clock;
  void draw(Clock::time_point now);

  std::FILE* terminal_;
  bool inFile_ = false;
  std::string name_;
  Clock::time_point start_;
  Clock::time_point lastDrawn_;
  std::size_t shownLength_ = 0;  // of the line on the terminal, 0 when none is shown
};

// The characters of a name given in the file system's UTF-8: each with its code page 437 code
// and its bytes. A control byte is its own code; a character that code page 437 does not have,
// or has only as the picture of a control code, and a byte that is no UTF-8, are a '?' whose
// bytes are kept: the file service gives every character back as its bytes.
services::file_names::GivenName CharactersOf(std::string_view name);

// The rule for the outputs of a batch command: an output that exists refused unless the
// options say to add to it or replace it, every output whole or not at all.
services::OutputRule BatchOutputRule(const BatchOptions& options, bool toStandardOutput);

// The body of a batch run, for RunProgramToStatus: seeds the generator from the clock as the
// opening does, runs the command on each file (code, codeV10 or decode) and returns 0 when
// every file succeeded, else the error number of the first that failed (1 for a refusal, or
// when `output` could not be written). `output` gets the name of each file written, `errors` a
// line per failure or warning.
int RunBatch(Command command, const std::vector<std::string>& files, const BatchOptions& options, std::FILE* output,
             std::FILE* errors, BatchProgress* progress);

}  // namespace app
