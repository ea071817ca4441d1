// The command line, read in GNU style: options first, then a command and its files; "--" ends
// the options. Nothing here knows the file formats: the commands hand names to the operations.
#include "app/command_line.h"

#include <getopt.h>

#include <cstdlib>
#include <string_view>

#include "generated/version.h"

namespace app {
namespace {

// Ends with its own line feed, because Wrong puts it last on standard error, after the line that
// names the fault.
constexpr std::string_view kTryHelp = "Try 'zovavere-coder --help' for more information.\n";

// The list of options here is separate from the tables getopt_long reads, so an option added to a
// table has to be added here by hand. The blank line at the end sets off the "Report problems"
// line that Usage appends. The doubled backslash in the sed example prints as one, so the reader
// sees \r.
constexpr std::string_view kUsage =
    "Usage: zovavere-coder [OPTION]...\n"
    "  or:  zovavere-coder code [OPTION]... FILE...\n"
    "  or:  zovavere-coder decode [OPTION]... FILE...\n"
    "  or:  zovavere-coder decode --recover [OPTION]... FILE...\n"
    "  or:  zovavere-coder inspect [--json] FILE...\n"
    "Code text files to v1.1 or v1.0 code, and decode them again.\n"
    "Without a command: the full-screen program, the menu of the four operations.\n"
    "\n"
    "Commands, with no screen:\n"
    "  code FILE...          code each FILE to v1.1 code\n"
    "  decode FILE...        decode each FILE: by v1.1 code when its name ends in\n"
    "                        .c11, by v1.0 code when it ends in .cod\n"
    "  decode --recover      read each FILE's raw bytes through any damage and\n"
    "                        write its most likely text; lines not certain are\n"
    "                        reported\n"
    "  inspect FILE...       say what each FILE is, and write nothing\n"
    "\n"
    "Options of the commands:\n"
    "      --v1.0            code: to v1.0 code; decode -: the data is v1.0 code\n"
    "      --v1.1            decode -: the data is v1.1 code\n"
    "      --extension=.EXT  code -: the extension to record (default .txt)\n"
    "  -a, --append          add to an output that exists, as the menu does\n"
    "  -f, --force           replace an output that exists\n"
    "  -q, --quiet           do not name the files written\n"
    "      --offset=N|auto   decode: a .cod file's v1.0 offset (26-129), or found\n"
    "      --uncertain=omit  decode --recover: leave out the lines not certain\n"
    "      --report=FILE     decode --recover: the reports as JSON into FILE\n"
    "      --json            inspect: the report as JSON\n"
    "\n"
    "Each FILE is the file system's name as it is. The output goes beside it: FILE\n"
    "less its last four characters, plus .c11 or .cod, or when decoding the\n"
    "extension recorded in the .c11 file, or .txt. An output that exists is\n"
    "refused unless --append or --force is given; a new or replaced output takes\n"
    "its name only when it is whole. FILE - is standard input, and its output\n"
    "standard output; decode - tells the code from the data, or takes --v1.0 or\n"
    "--v1.1. Standard output names each file written; standard error has a line\n"
    "for each FILE that failed, and the next FILE follows.\n"
    "\n"
    "Text files have CR LF line ends: a file whose lines end in LF alone reads as\n"
    "one line. To convert one:  sed 's/$/\\r/' unix.txt > notes.txt\n"
    "Neither code hides anything; they are no encryption (a v1.1 count line gives\n"
    "its line's difference away).\n"
    "\n"
    "Options of the full-screen program:\n"
    "      --host=HOST       window, terminal or stream (as ZOVAVERE_HOST)\n"
    "      --snapshots=DIR   a picture and a text of the screen into DIR at every\n"
    "                        wait (as ZOVAVERE_SNAPSHOTS)\n"
    "      --no-opening      straight to the menu, without the opening show\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "\n"
    "Exit status: 0 when all went well; the run-time error's number after one\n"
    "(after a batch, that of the first FILE that failed, 1 for a FILE refused);\n"
    "1 when standard output cannot be written or the window named cannot be\n"
    "opened; 2 for a wrong command line; 128 + N after signal N. Recovering and\n"
    "inspecting: 3 when a line is not certain or bytes are unreadable, 4 for a\n"
    "FILE that is not a coded file.\n"
    "\n";

// Version puts the line with the program's name and number before this.
constexpr std::string_view kVersionText =
    "Copyright (C) 2026 The Zovavere Coder developers.\n"
    "License MIT: <https://opensource.org/license/mit>; the built-in glyphs\n"
    "come from the fonts-pc font under CC BY-SA 4.0.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Options with a short form have their letter as code, so -q and --quiet reach the same case. The
// others start at 256, above every character, so they cannot be taken for a letter or for the '?'
// and ':' that getopt_long returns for a fault. Codes must stay unique, since LongName finds an
// option's name by its code.
enum OptionCode {
  kHelp = 'h',
  kAppend = 'a',
  kForce = 'f',
  kQuiet = 'q',
  kVersion = 256,
  kHost,
  kSnapshots,
  kNoOpening,
  kV10,
  kV11,
  kExtension,
  kRecover,
  kOffset,
  kUncertain,
  kReport,
  kJson,
};

// The entry of nulls must stay last: getopt_long and LongName both stop there and are given no
// length.
constexpr option kProgramOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"host", required_argument, nullptr, kHost},
    {"snapshots", required_argument, nullptr, kSnapshots},
    {"no-opening", no_argument, nullptr, kNoOpening},
    {nullptr, 0, nullptr, 0},
};
// The colon after the plus sign makes getopt_long return ':' for a missing argument instead of
// '?', which lets Refusal tell the two faults apart.
constexpr char kProgramShortOptions[] = "+:h";

// The options of every batch command, in one table; which command takes which is checked
// once they are read (BatchOptionsFit).
constexpr option kBatchOptions[] = {
    {"v1.0", no_argument, nullptr, kV10},
    {"v1.1", no_argument, nullptr, kV11},
    {"extension", required_argument, nullptr, kExtension},
    {"append", no_argument, nullptr, kAppend},
    {"force", no_argument, nullptr, kForce},
    {"quiet", no_argument, nullptr, kQuiet},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"recover", no_argument, nullptr, kRecover},
    {"offset", required_argument, nullptr, kOffset},
    {"uncertain", required_argument, nullptr, kUncertain},
    {"report", required_argument, nullptr, kReport},
    {"json", no_argument, nullptr, kJson},
    {nullptr, 0, nullptr, 0},
};
// Without the plus sign of the program's string, getopt_long moves the words that are not options
// behind the options as it reads. That lets options follow files, and leaves the files together at
// the end of argv for ParseBatchCommand.
constexpr char kBatchShortOptions[] = ":afqh";

// --offset's argument: "auto" or a whole number 26-129; the fault otherwise.
std::optional<std::string> ReadOffset(std::string_view text, RecoveryOptions& recovery) {
  // Leaves recovery.offset alone: a search for the offset is asked for by its own flag, not by a
  // special number.
  if (text == "auto") {
    recovery.findOffset = true;
    return std::nullopt;
  }
  int value = 0;
  // Once false, this stays false, and it must be tested along with the value: "1a" adds up to 1 *
  // 10 + 49 = 59, which is within the range though it is no number. At most three characters are
  // taken, so "026" is read as 26 but "0026" is refused.
  bool digits = !text.empty() && text.size() <= 3;
  for (const char c : text) {
    digits = digits && c >= '0' && c <= '9';
    value = value * 10 + (c - '0');
  }
  if (!digits || value < 26 || value > 129) {
    return "the offset must be auto or a whole number from 26 to 129, not '" + std::string(text) + "'";
  }
  recovery.offset = value;
  return std::nullopt;
}

// The recovery's options given where they do not belong; empty when none.
std::string RecoveryOptionsFit(const CommandLine& batch, bool dataCodeGiven) {
  // The checks run in order and the first fault is the one reported. The file list must be filled
  // before the call, because the last check looks through it.
  const RecoveryOptions& recovery = batch.recovery;
  const bool inspecting = batch.command == Command::inspect;
  // Past this line --json can only have come with inspect, so the later checks leave it out.
  if (recovery.json && !inspecting) return "--json is for 'inspect'";
  if (inspecting && (recovery.any() || recovery.omitUncertain || recovery.report)) {
    return "--recover, --offset, --uncertain and --report are for 'decode'";
  }
  if (!recovery.recover && (recovery.omitUncertain || recovery.report)) {
    return "--uncertain and --report are for 'decode --recover'";
  }
  if ((recovery.any() || inspecting) && dataCodeGiven) return "--v1.0 and --v1.1 are for 'decode -'";
  // Only the exact name "-" means standard input; a file of that name can still be given as "./-".
  if (recovery.any() || inspecting) {
    for (const std::string& file : batch.files) {
      if (file == "-") return "standard input cannot be recovered or inspected (it cannot be read twice); give a file";
    }
  }
  return "";
}

// A command line that needs no further work: it carries finished text for each stream and the exit
// status, under Command::answer. Help, version and every fault are returned this way, so the
// parser itself prints nothing and never exits.
CommandLine Answer(std::string output, std::string errorOutput, int exitStatus) {
  CommandLine answer;
  answer.command = Command::answer;
  answer.output = std::move(output);
  answer.errorOutput = std::move(errorOutput);
  answer.exitStatus = exitStatus;
  return answer;
}

CommandLine Usage() {
  return Answer(std::string(kUsage) + "Report problems at <" + version::kProjectPage + "/issues>.\n", "", 0);
}

CommandLine Version() { return Answer("zovavere-coder " + std::string(version::kNumber) + "\n" + std::string(kVersionText), "", 0); }

// A wrong command line: one line naming the fault, the hint, status 2.
CommandLine Wrong(const std::string& fault) {
  return Answer("", "zovavere-coder: " + fault + "\n" + std::string(kTryHelp), 2);
}

// Gives the long name even when the short form was typed, as the code is all getopt_long leaves in
// optopt: 'q' gives "--quiet". The table passed must be the one the scan used.
std::string LongName(int code, const option* options) {
  for (; options->name != nullptr; ++options) {
    if (options->val == code) return std::string("--") + options->name;
  }
  return "?";
}

// What getopt_long refused ('?' or ':'), in its own words.
std::string Refusal(int result, char* argv[], const option* options) {
  // For a missing argument optopt holds the option's code: "--host" as the last word leaves kHost
  // there, which gives "option '--host' requires an argument".
  if (result == ':') return "option '" + LongName(optopt, options) + "' requires an argument";
  // A known long option given an argument names itself; a short one is named by its letter.
  const bool longWord = std::string_view(argv[optind - 1]).starts_with("--");
  // "--quiet=1" comes here: optopt is 'q' and the word just read starts with two dashes.
  if (optopt != 0 && longWord) return "option '" + LongName(optopt, options) + "' doesn't allow an argument";
  // An unknown letter such as -x is left in optopt as the character itself, so it can be printed
  // directly.
  if (optopt != 0) return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  // For a long word it cannot match, getopt_long sets optopt to 0, so the word is quoted as typed,
  // with any "=value". A shortened name that fits several options, as "--ver" does not but "--v"
  // does among the batch options, ends here too.
  return std::string("unrecognized option '") + argv[optind - 1] + "'";
}

// The match is exact, so "Window" is refused. The same three names stand in the usage text and in
// the message for an unknown host.
bool KnownHost(std::string_view name) { return name == "window" || name == "terminal" || name == "stream"; }

// What `code -` records: a dot and three characters, as the name's last four would give.
bool RecordableExtension(std::string_view extension) {
  if (extension.size() != 4 || extension[0] != '.') return false;
  for (const char c : extension.substr(1)) {
    // Leaves printable ASCII without the space and the characters that separate parts of a path.
    // Bytes above 127 fail whether char is signed (they are negative) or unsigned (they are above
    // '~'), so ".txt" passes and a UTF-8 letter does not.
    if (c <= ' ' || c > '~' || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

// The options given that the command does not take, or that exclude each other; empty when
// none.
std::string BatchOptionsFit(const CommandLine& batch, bool codeGiven, bool v11Given, bool extensionGiven,
                            bool appendGiven, bool forceGiven) {
  const bool decoding = batch.command == Command::decode;
  // Tested first, so this fault is named before any other misfit.
  if (appendGiven && forceGiven) return "--append and --force exclude each other";
  if (!decoding && v11Given) return "--v1.1 is for 'decode -' (code codes to v1.1 without it)";
  if (decoding && extensionGiven) return "--extension is for 'code -'";
  // Reached with both flags only when decoding: for code, --v1.1 has already been refused above.
  if (decoding && codeGiven && v11Given) return "--v1.0 and --v1.1 exclude each other";
  // Looks at the command as it stands after all options are read, so --extension is refused
  // whether it came before or after --v1.0.
  if (batch.command == Command::codeV10 && extensionGiven) return "--extension is for v1.1 code (v1.0 code records none)";
  if (extensionGiven && !RecordableExtension(batch.batch.extension)) {
    return "--extension takes a dot and three characters, as .txt, not '" + batch.batch.extension + "'";
  }
  return "";
}

// argv[0] is the command's word. Its options may stand before, between or after the files.
CommandLine ParseBatchCommand(int argc, char* argv[]) {
  const std::string word = argv[0];
  CommandLine batch;
  // The caller has let only code, decode and inspect through, so whatever is not one of the two
  // tested is decode. A new command word needs a case here as well as in ParseCommandLine.
  batch.command = word == "code" ? Command::code : word == "inspect" ? Command::inspect : Command::decode;
  // These record that an option was given, which the stored values cannot show: after "--append
  // --force" existing holds only replace, and the conflict would go unseen.
  bool v10Given = false, v11Given = false, extensionGiven = false, appendGiven = false, forceGiven = false;
  // ParseCommandLine has just scanned another argv with another option string. In glibc, 0 rather
  // than 1 makes getopt_long start afresh and read the string's leading characters again.
  optind = 0;
  for (int result; (result = getopt_long(argc, argv, kBatchShortOptions, kBatchOptions, nullptr)) != -1;) {
    switch (result) {
      case kHelp:
        // Returns at once, before the checks on combinations, so "decode --append --force --help"
        // still shows the help. A bad option standing before --help is reported instead.
        return Usage();
      case kVersion:
        return Version();
      case kV10:
        v10Given = true;
        // Coding to v1.0 is a command of its own, so the option changes the command; for decode it
        // stays, and dataCode below carries the choice.
        if (batch.command == Command::code) batch.command = Command::codeV10;
        batch.batch.dataCode = DataCode::v10;
        break;
      case kV11:
        v11Given = true;
        batch.batch.dataCode = DataCode::v11;
        break;
      case kExtension:
        extensionGiven = true;
        batch.batch.extension = optarg;
        break;
      case kAppend:
        appendGiven = true;
        batch.batch.existing = ExistingOutput::append;
        break;
      case kForce:
        forceGiven = true;
        batch.batch.existing = ExistingOutput::replace;
        break;
      case kQuiet:
        batch.batch.quiet = true;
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
        // "best" stores the same value as leaving the option out, and of several --uncertain
        // options the last one counts.
        batch.recovery.omitUncertain = std::string_view(optarg) == "omit";
        break;
      case kReport:
        batch.recovery.report = optarg;
        break;
      case kJson:
        batch.recovery.json = true;
        break;
      default:
        return Wrong(Refusal(result, argv, kBatchOptions));
    }
  }
  // Comes before the test for files, so a wrong combination is reported even when no FILE was
  // given.
  if (const std::string misfit = BatchOptionsFit(batch, v10Given, v11Given, extensionGiven, appendGiven, forceGiven);
      !misfit.empty()) {
    return Wrong(misfit);
  }
  if (optind == argc) return Wrong("'" + word + "' needs at least one FILE");
  // The scan has gathered the files from optind on, in the order they were typed, including those
  // after "--".
  batch.files.assign(argv + optind, argv + argc);
  if (const std::string misfit = RecoveryOptionsFit(batch, v10Given || v11Given); !misfit.empty()) return Wrong(misfit);
  return batch;
}

}  // namespace

// Reads the program's options up to the first other word. With no such word the result describes
// the full-screen program; otherwise the word must be a known command, and ParseBatchCommand reads
// the rest with its own table. Faults come back as an answer with status 2. The scan uses getopt's
// global variables, so two calls must not overlap.
CommandLine ParseCommandLine(int argc, char* argv[]) {
  CommandLine commandLine;
  opterr = 0;  // the messages are ours
  optind = 0;
  // "+": the options end at the command's word, whose own options follow it.
  for (int result; (result = getopt_long(argc, argv, kProgramShortOptions, kProgramOptions, nullptr)) != -1;) {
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
  // The scan stops at the command's word, so anything set here was typed before it. Typed after
  // it, these options are unknown to the batch table and are refused there.
  if (commandLine.host || commandLine.snapshots || !commandLine.opening) {
    return Wrong("--host, --snapshots and --no-opening are for the full-screen program, not '" + word + "'");
  }
  // The command's word takes the place of argv[0], which getopt_long skips as the program's name.
  return ParseBatchCommand(argc - optind, argv + optind);
}

// The last argument of setenv replaces a value already there, so an option wins over the user's
// environment, while an option not given leaves the variable as it was. This has to run before the
// variables are read.
void SetEnvironmentOfOptions(const CommandLine& commandLine) {
  if (commandLine.host) setenv("ZOVAVERE_HOST", commandLine.host->c_str(), 1);
  if (commandLine.snapshots) setenv("ZOVAVERE_SNAPSHOTS", commandLine.snapshots->c_str(), 1);
}

}  // namespace app
