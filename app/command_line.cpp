// The command line, read in GNU style: options first, then a command and its files; "--" ends
// the options. Nothing here knows the file formats: the commands hand names to the operations.
#include "app/command_line.h"

#include <getopt.h>

#include <cstdlib>
#include <string_view>

#include "generated/version.h"

namespace app {
namespace {

constexpr std::string_view kTryHelp = "Try 'zovavere-coder --help'.\n";

constexpr std::string_view kUsage =
    "Usage: zovavere-coder [OPTION]...\n"
    "  or:  zovavere-coder code [--v1.0] FILE...\n"
    "  or:  zovavere-coder decode FILE...\n"
    "  or:  zovavere-coder decode --recover [--offset=N|auto]\n"
    "                     [--uncertain=best|omit] [--report=FILE] FILE...\n"
    "  or:  zovavere-coder decode --offset=N|auto FILE.cod...\n"
    "  or:  zovavere-coder inspect [--json] FILE...\n"
    "Without a command: the full-screen program, the menu of the four operations.\n"
    "\n"
    "Commands, with no screen:\n"
    "  code FILE...         code each FILE to v1.1 code\n"
    "  code --v1.0 FILE...  code each FILE to v1.0 code\n"
    "  decode FILE...       decode each FILE: by v1.1 code when its name ends\n"
    "                       in .c11, by v1.0 code when it ends in .cod\n"
    "  decode --recover     read each FILE's raw bytes through any damage, and\n"
    "                       write its most likely text; lines not certain are\n"
    "                       reported (--uncertain=omit leaves them out)\n"
    "  --offset=N|auto      a .cod file's v1.0 offset (26-129), or found\n"
    "  --report=FILE        the report of each FILE as JSON into FILE\n"
    "  inspect [--json]     say what each FILE is, and write nothing\n"
    "Each FILE is taken as the menu takes a typed name. The output goes beside\n"
    "it: FILE less its last four characters, plus .c11 or .cod, or when decoding\n"
    "the extension recorded in the .c11 file or .txt; it is appended to.\n"
    "Standard output names each file written; standard error has one line for\n"
    "each file that failed.\n"
    "\n"
    "Options of the full-screen program:\n"
    "      --host=HOST      window, terminal or stream (as ZOVAVERE_HOST)\n"
    "      --snapshots=DIR  a picture and a text of the screen into DIR at\n"
    "                       every wait (as ZOVAVERE_SNAPSHOTS)\n"
    "      --no-opening     straight to the menu, without the opening show\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 when all went well; the run-time error's number after one\n"
    "(after a batch, that of the first file that failed, 1 for a file refused);\n"
    "2 for a wrong command line; 128 + N after signal N. Recovering and\n"
    "inspecting: 3 when a line is not certain or bytes are unreadable, 4 when a\n"
    "FILE is not a coded file.\n";

enum OptionCode { kHelp = 'h', kVersion = 256, kHost, kSnapshots, kNoOpening, kV10, kRecover, kOffset, kUncertain,
                  kReport, kJson };

constexpr option kProgramOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"host", required_argument, nullptr, kHost},
    {"snapshots", required_argument, nullptr, kSnapshots},
    {"no-opening", no_argument, nullptr, kNoOpening},
    {nullptr, 0, nullptr, 0},
};
constexpr option kCodeOptions[] = {
    {"v1.0", no_argument, nullptr, kV10},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};
constexpr option kDecodeOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"recover", no_argument, nullptr, kRecover},
    {"offset", required_argument, nullptr, kOffset},
    {"uncertain", required_argument, nullptr, kUncertain},
    {"report", required_argument, nullptr, kReport},
    {nullptr, 0, nullptr, 0},
};
constexpr option kInspectOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"json", no_argument, nullptr, kJson},
    {nullptr, 0, nullptr, 0},
};

// --offset's argument: "auto" or a whole number 26-129; the fault otherwise.
std::optional<std::string> ReadOffset(std::string_view text, RecoveryOptions& recovery) {
  if (text == "auto") {
    recovery.findOffset = true;
    return std::nullopt;
  }
  int value = 0;
  bool digits = !text.empty() && text.size() <= 3;
  for (const char c : text) {
    digits = digits && c >= '0' && c <= '9';
    value = value * 10 + (c - '0');
  }
  if (!digits || value < 26 || value > 129) return "the offset must be auto or a whole number from 26 to 129, not '" + std::string(text) + "'";
  recovery.offset = value;
  return std::nullopt;
}

CommandLine Answer(std::string output, std::string errorOutput, int exitStatus) {
  CommandLine answer;
  answer.command = Command::answer;
  answer.output = std::move(output);
  answer.errorOutput = std::move(errorOutput);
  answer.exitStatus = exitStatus;
  return answer;
}

CommandLine Usage() { return Answer(std::string(kUsage), "", 0); }

CommandLine Version() {
  return Answer(std::string(version::kTitle) + "\nzovavere-coder version " + version::kNumber + "\n", "", 0);
}

// A wrong command line: one line naming the fault, the hint, status 2.
CommandLine Wrong(const std::string& fault) {
  return Answer("", "zovavere-coder: " + fault + "\n" + std::string(kTryHelp), 2);
}

std::string LongName(int code, const option* options) {
  for (; options->name != nullptr; ++options) {
    if (options->val == code) return std::string("--") + options->name;
  }
  return "?";
}

// What getopt_long refused ('?' or ':'), in its own words.
std::string Refusal(int result, char* argv[], const option* options) {
  if (result == ':') return "option '" + LongName(optopt, options) + "' requires an argument";
  // A known long option given an argument names itself; a short one is named by its letter.
  const bool longWord = std::string_view(argv[optind - 1]).starts_with("--");
  if (optopt != 0 && longWord) return "option '" + LongName(optopt, options) + "' doesn't allow an argument";
  if (optopt != 0) return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  return std::string("unrecognized option '") + argv[optind - 1] + "'";
}

bool KnownHost(std::string_view name) { return name == "window" || name == "terminal" || name == "stream"; }

// argv[0] is the command's word. Its options may stand before, between or after the files.
CommandLine ParseBatchCommand(int argc, char* argv[]) {
  const std::string word = argv[0];
  const option* const options = word == "code" ? kCodeOptions : word == "inspect" ? kInspectOptions : kDecodeOptions;
  CommandLine batch;
  batch.command = word == "code" ? Command::code : word == "inspect" ? Command::inspect : Command::decode;
  optind = 0;
  for (int result; (result = getopt_long(argc, argv, ":h", options, nullptr)) != -1;) {
    switch (result) {
      case kHelp:
        return Usage();
      case kV10:
        batch.command = Command::codeV10;
        break;
      case kRecover:
        batch.recovery.recover = true;
        break;
      case kOffset:
        if (const auto fault = ReadOffset(optarg, batch.recovery)) return Wrong(*fault);
        break;
      case kUncertain:
        if (std::string_view(optarg) != "best" && std::string_view(optarg) != "omit") {
          return Wrong(std::string("--uncertain must be best or omit, not '") + optarg + "'");
        }
        batch.recovery.omitUncertain = std::string_view(optarg) == "omit";
        break;
      case kReport:
        batch.recovery.report = optarg;
        break;
      case kJson:
        batch.recovery.json = true;
        break;
      default:
        return Wrong(Refusal(result, argv, options));
    }
  }
  if (optind == argc) return Wrong("'" + word + "' needs at least one FILE");
  const RecoveryOptions& recovery = batch.recovery;
  if (!recovery.recover && (recovery.omitUncertain || recovery.report)) {
    return Wrong("--uncertain and --report are for 'decode --recover'");
  }
  batch.files.assign(argv + optind, argv + argc);
  return batch;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char* argv[]) {
  CommandLine commandLine;
  opterr = 0;  // the messages are ours
  optind = 0;
  // "+": the options end at the command's word, whose own options follow it.
  for (int result; (result = getopt_long(argc, argv, "+:h", kProgramOptions, nullptr)) != -1;) {
    switch (result) {
      case kHelp:
        return Usage();
      case kVersion:
        return Version();
      case kHost:
        if (!KnownHost(optarg)) return Wrong(std::string("unknown host '") + optarg + "' (window, terminal or stream)");
        commandLine.host = optarg;
        break;
      case kSnapshots:
        commandLine.snapshots = optarg;
        break;
      case kNoOpening:
        commandLine.opening = false;
        break;
      default:
        return Wrong(Refusal(result, argv, kProgramOptions));
    }
  }
  if (optind == argc) return commandLine;

  const std::string word = argv[optind];
  if (word != "code" && word != "decode" && word != "inspect") return Wrong("unknown command '" + word + "'");
  if (commandLine.host || commandLine.snapshots || !commandLine.opening) {
    return Wrong("--host, --snapshots and --no-opening are for the full-screen program, not '" + word + "'");
  }
  return ParseBatchCommand(argc - optind, argv + optind);
}

void SetEnvironmentOfOptions(const CommandLine& commandLine) {
  if (commandLine.host) setenv("ZOVAVERE_HOST", commandLine.host->c_str(), 1);
  if (commandLine.snapshots) setenv("ZOVAVERE_SNAPSHOTS", commandLine.snapshots->c_str(), 1);
}

}  // namespace app
