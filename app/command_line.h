// The command line: the options of the full-screen program, the batch commands, and what is
// answered at once (the help, the version, a wrong command line).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

enum class Command {
  fullScreen,  // no command: the menu, in a window, a terminal or a stream
  answer,      // print `output` and `errorOutput`, exit with `exitStatus`
  code,        // code FILE...: v1.1 code
  codeV10,     // code --v1.0 FILE...
  decode,      // decode FILE...: v1.1 or v1.0 by the name's ending
  inspect,     // inspect FILE...: what each file is, nothing written
};

// decode --recover, decode --offset and inspect.
struct RecoveryOptions {
  bool recover = false;               // --recover: from the raw bytes, through any damage
  std::optional<int> offset;          // --offset=N
  bool findOffset = false;            // --offset=auto
  bool omitUncertain = false;         // --uncertain=omit
  std::optional<std::string> report;  // --report=FILE
  bool json = false;                  // inspect --json
  bool any() const { return recover || offset || findOffset; }
};

// What a batch command does with an output that exists.
enum class ExistingOutput { refuse, append, replace };
// The code `decode -` takes standard input to be in.
enum class DataCode { byTheData, v10, v11 };

// The options of the batch commands.
struct BatchOptions {
  ExistingOutput existing = ExistingOutput::refuse;  // --append, --force
  bool quiet = false;                                // -q: no names of the files written
  std::string extension = ".txt";                    // --extension: recorded by `code -`
  DataCode dataCode = DataCode::byTheData;           // --v1.0, --v1.1 of `decode -`
};

struct CommandLine {
  Command command = Command::fullScreen;
  // The full-screen program's options.
  std::optional<std::string> host;       // --host=window|terminal|stream
  std::optional<std::string> snapshots;  // --snapshots=DIR
  bool opening = true;                   // cleared by --no-opening
  // A batch command's files, in the order given, and its options.
  std::vector<std::string> files;
  BatchOptions batch;
  RecoveryOptions recovery;
  // An answer.
  std::string output;
  std::string errorOutput;
  int exitStatus = 0;
};

// Reads the arguments (argv[0] is the program's name) with getopt_long; may reorder them.
CommandLine ParseCommandLine(int argc, char* argv[]);

// The full-screen options are the same as the environment variables ZOVAVERE_HOST and
// ZOVAVERE_SNAPSHOTS: they set them, and so win over them.
void SetEnvironmentOfOptions(const CommandLine& commandLine);

}  // namespace app
