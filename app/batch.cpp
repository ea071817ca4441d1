// The batch commands and their progress line.
#include "app/batch.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/front_end.h"
#include "app/quoting.h"
#include "base/codepage437.h"
#include "base/limits.h"
#include "coding/file_checks.h"
#include "coding/operations.h"
#include "services/file_names.h"
#include "services/files.h"
#include "services/keyboard.h"
#include "services/program.h"
#include "services/runtime_error.h"

namespace app {
namespace {

using services::Text;

constexpr std::chrono::milliseconds kQuietTime{limits::kBatchQuietMilliseconds};
constexpr std::chrono::milliseconds kRedrawPeriod{limits::kBatchRedrawMilliseconds};
constexpr int kBarWidth = limits::kBatchBarWidth;
constexpr std::size_t kLongestName = limits::kBatchLongestName;
constexpr std::size_t kLookedAt = limits::kBatchFirstLook;
constexpr std::string_view kStandardStream = "-";
constexpr std::string_view kStandardInputName = "standard input";
constexpr int kExtensionLength = 4;
constexpr int kRefused = 1;
constexpr char kUnknownCharacter = '?';

bool EndsWith(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() && name.substr(name.size() - ending.size()) == ending;
}

// The operation a file goes to; nothing for a decode of a name that tells no code.
coding::FileWork WorkFor(Command command, std::string_view name) {
  switch (command) {
    case Command::code:
      return coding::CodeV11File;
    case Command::codeV10:
      return coding::CodeV10File;
    case Command::decode:
      if (EndsWith(name, ".c11")) return coding::DecodeV11File;
      if (EndsWith(name, ".cod")) return coding::DecodeV10File;
      return nullptr;
    default:
      return nullptr;
  }
}

// A file's content (before any end mark) has line feeds and no carriage return: it reads as
// one line.
bool LinesEndInLineFeedAlone(std::string_view start) {
  start = start.substr(0, start.find('\x1a'));
  return start.find('\n') != std::string_view::npos && start.find('\r') == std::string_view::npos;
}

// One FILE of the call, as its operation will take it, or refused before it starts.
struct BatchFile {
  std::string name;          // as given
  bool standard = false;     // "-": standard input, its output standard output
  coding::FileWork work = nullptr;
  services::file_names::GivenName characters;  // the name's characters, their codes and bytes
  Text enteredName;          // the name's codes, as the operation takes them
  std::string refusal;       // the message of a file refused before any file is opened
  int refusalStatus = 0;
};

// The outputs of the FILEs planned so far, looked up as SameFile compares them: a file that
// exists matches an existing output by device and inode, or a missing one by canonical path; a
// missing file matches any output by canonical path. Each key keeps its first writer.
class EarlierOutputs {
 public:
  void add(const services::file_names::FileIdentity& output, const std::string& writer) {
    const std::size_t order = writers_.size();
    writers_.push_back(writer);
    if (output.exists) {
      existing_.try_emplace({output.device, output.inode}, order);
    } else {
      missing_.try_emplace(output.canonicalPath, order);
    }
    any_.try_emplace(output.canonicalPath, order);
  }

  // The first FILE whose output is the file, or null.
  const std::string* writerOf(const services::file_names::FileIdentity& file) const {
    std::optional<std::size_t> first;
    auto consider = [&first](const auto& table, const auto& key) {
      if (const auto found = table.find(key); found != table.end() && (!first || found->second < *first)) first = found->second;
    };
    if (file.exists) {
      consider(existing_, std::pair{file.device, file.inode});
      consider(missing_, file.canonicalPath);
    } else {
      consider(any_, file.canonicalPath);
    }
    return first ? &writers_[*first] : nullptr;
  }

 private:
  struct DeviceAndInodeHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const {
      return std::hash<std::uint64_t>{}(key.first * 0x9E3779B97F4A7C15ull ^ key.second);
    }
  };
  std::vector<std::string> writers_;  // in the order given
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::size_t, DeviceAndInodeHash> existing_;
  std::unordered_map<std::string, std::size_t> missing_;  // by canonical path
  std::unordered_map<std::string, std::size_t> any_;      // by canonical path, existing or not
};

class Batch {
 public:
  Batch(Command command, const BatchOptions& options, std::FILE* output, std::FILE* errors, BatchProgress* progress)
      : command_(command), options_(options), output_(output), errors_(errors), progress_(progress),
        namesQuoted_(isatty(fileno(output)) == 1) {}

  int run(const std::vector<std::string>& names) {
    std::vector<BatchFile> files;
    for (const std::string& name : names) files.push_back(plan(name));
    refuseOutputsOfEarlierFiles(files);
    int firstFailure = 0;
    for (const BatchFile& file : files) {
      services::keyboard::PumpEvents();  // a signal that came during the last file ends the run here
      const int failure = file.refusalStatus != 0 ? report(file, file.refusal, file.refusalStatus) : process(file);
      if (firstFailure == 0) firstFailure = failure;
    }
    if (namesError_ != 0) {
      std::fprintf(errors_, "zovavere-coder: cannot write the names of the files written: %s\n", std::strerror(namesError_));
      if (firstFailure == 0) firstFailure = kRefused;
    }
    return firstFailure;
  }

 private:
  BatchFile plan(const std::string& name) const {
    BatchFile file;
    file.name = name;
    if (name == kStandardStream) {
      file.standard = true;
      return file;
    }
    file.work = WorkFor(command_, name);
    if (file.work == nullptr) return refused(file, "the name must end in .c11 (v1.1 code) or .cod (v1.0 code)");
    if (name.empty()) return refused(file, "an empty name names no file");
    file.characters = CharactersOf(name);
    file.enteredName = file.characters.codes;
    if (file.enteredName.size() < kExtensionLength) {
      return refused(file, withError(5, "the name is shorter than four characters, which naming the output drops"), 5);
    }
    return file;
  }

  static BatchFile refused(BatchFile file, std::string message, int status = kRefused) {
    file.refusal = std::move(message);
    file.refusalStatus = status;
    return file;
  }

  static std::string withError(int error, std::string_view cause) {
    std::string message = services::ErrorMessage(error);
    message += " (error " + std::to_string(error) + ")";
    if (!cause.empty()) message += ": " + std::string(cause);
    return message;
  }

  // A FILE that an earlier FILE of the call writes would be read after it changed: it is
  // refused before the first file (the same file by device and inode, else by name).
  void refuseOutputsOfEarlierFiles(std::vector<BatchFile>& files) const {
    EarlierOutputs outputs;
    for (BatchFile& file : files) {
      if (file.standard || file.refusalStatus != 0) continue;
      services::file_names::UseGivenName(file.characters);
      if (const auto identity = IdentityOfName(file.enteredName)) {
        if (const std::string* writer = outputs.writerOf(*identity)) {
          file = refused(file, "is the output of " + QuotedName(*writer) + ", given before it; give it in a call of its own");
          continue;
        }
      }
      if (const std::optional<Text> output = coding::FirstOutputName(file.work, file.enteredName)) {
        if (const auto outputIdentity = IdentityOfName(*output)) outputs.add(*outputIdentity, file.name);
      }
    }
  }

  static std::optional<services::file_names::FileIdentity> IdentityOfName(const Text& codes) {
    const auto mapped = services::file_names::MapFileName(codes);
    if (mapped.kind != services::file_names::NameKind::hostPath) return std::nullopt;
    return services::file_names::IdentityOf(mapped.path);
  }

  // One line on standard error about a FILE; returns the status given.
  int report(const BatchFile& file, std::string_view message, int status) const {
    return reportOn(file.standard ? std::string(kStandardInputName) : QuotedName(file.name), message, status);
  }

  // One line on standard error about the file named (quoted); returns the status given.
  int reportOn(const std::string& name, std::string_view message, int status) const {
    std::fprintf(errors_, "zovavere-coder: %s: %.*s\n", name.c_str(), static_cast<int>(message.size()), message.data());
    std::fflush(errors_);
    return status;
  }

  void warn(const BatchFile& file, std::string_view warning) const { report(file, "warning: " + std::string(warning), 0); }

  // Standard input as a FILE: its first bytes are looked at (for the code of decode -, and
  // the line ends), then read with the rest. False when it is refused.
  bool prepareStandardInput(BatchFile& file, std::string& start) {
    if (command_ != Command::decode && isatty(STDOUT_FILENO) == 1 && options_.existing != ExistingOutput::replace) {
      report(file, "coded data is not written to a terminal; redirect standard output, or give --force", kRefused);
      return false;
    }
    start = services::TakeStandardInputStart(kLookedAt);
    const bool whole = start.size() < kLookedAt;
    switch (command_) {
      case Command::code:
        file.work = coding::CodeV11File;
        file.enteredName = std::string(kStandardStream) + options_.extension;
        break;
      case Command::codeV10:
        file.work = coding::CodeV10File;
        file.enteredName = std::string(kStandardStream) + ".txt";
        break;
      default:
        if (options_.dataCode == DataCode::v11) file.work = coding::DecodeV11File;
        if (options_.dataCode == DataCode::v10) file.work = coding::DecodeV10File;
        if (options_.dataCode == DataCode::byTheData) file.work = coding::DecoderOfData(start, whole).value_or(nullptr);
        if (file.work == nullptr) {
          report(file, "the data is neither v1.1 nor v1.0 code by its first bytes; give --v1.1 or --v1.0", kRefused);
          return false;
        }
        file.enteredName = std::string(kStandardStream) + (file.work == coding::DecodeV11File ? ".c11" : ".cod");
    }
    return true;
  }

  // What a user should know before a file is coded.
  void warnBeforeCoding(const BatchFile& file, std::string_view start) const {
    if (file.work == coding::CodeV11File && !file.standard) {
      const std::string_view recorded = std::string_view(file.enteredName).substr(file.enteredName.size() - kExtensionLength);
      const std::vector<std::string>& characters = file.characters.characters;
      std::string recordedName;  // the characters recorded, as the name has them
      for (auto c = characters.end() - kExtensionLength; c != characters.end(); ++c) recordedName += *c;
      if (!coding::IsExtensionLine(recorded)) {
        warn(file, "records " + QuotedName(recordedName) +
                       " as its extension, which decoding refuses (the name's last four characters are recorded, and "
                       "must begin with a dot); name it with an extension, as " + QuotedName(file.name + ".txt"));
      } else if (recorded.find(kUnknownCharacter) != std::string_view::npos && recordedName != recorded) {
        warn(file, "records " + QuotedName(base::Utf8OfCodes(recorded)) + " as its extension, for " +
                       QuotedName(recordedName) + ", whose characters code page 437 does not have");
      }
    }
    if (LinesEndInLineFeedAlone(start)) warn(file, "reads as one line: its lines end in LF alone; see --help");
  }

  int process(BatchFile file) {
    services::file_names::UseGivenName(file.characters);
    std::string start;
    if (file.standard && !prepareStandardInput(file, start)) return kRefused;
    const bool coding = command_ != Command::decode;
    if (coding) {
      if (!file.standard) start = services::FirstBytesOf(file.enteredName, kLookedAt);
      warnBeforeCoding(file, start);
    }
    if (file.standard) services::ReadStandardInputNext(std::move(start));

    services::SetOutputRule(BatchOutputRule(options_, file.standard));

    coding::FileResult result;
    if (progress_ != nullptr) progress_->startFile(file.standard ? std::string(kStandardInputName) : QuotedName(file.name));
    const int error = services::RunUntilRuntimeError([&] { result = file.work(file.enteredName); });
    if (progress_ != nullptr) progress_->endFile();
    const services::FileFailure failure = services::LastFileFailure();
    if (!file.standard) nameWritten(services::OutputsWritten());

    if (error != 0) return reportError(file, error, failure);
    if (!result.written) {
      std::string refusal(result.refusal);
      if (refusal.starts_with("ERROR: ")) refusal.erase(0, 7);
      if (!refusal.empty()) refusal[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(refusal[0])));
      return report(file, refusal, kRefused);
    }
    return 0;
  }

  int reportError(const BatchFile& file, int error, const services::FileFailure& failure) const {
    if (error == services::kOutputExists) {
      return reportOn(QuotedName(failure.path), "exists; --append adds to it, --force replaces it", kRefused);
    }
    if (error == 5 && !file.standard) {
      if (const auto line = coding::FindUncodableLine(file.work, file.enteredName)) {
        return report(file, UncodableMessage(file.work, *line) + " (error 5)", 5);
      }
    }
    std::string cause;
    if (failure.hostError != 0) {
      const auto mapped = services::file_names::MapFileName(file.enteredName);
      if (file.standard) cause = failure.path + ": ";  // standard input or output
      if (!file.standard && failure.path != mapped.path) cause = QuotedName(failure.path) + ": ";
      cause += std::strerror(failure.hostError);
    }
    return report(file, withError(error, cause), error);
  }

  static std::string UncodableMessage(coding::FileWork work, const coding::UncodableLine& line) {
    std::string message = "line " + std::to_string(line.line) + ": ";
    if (line.tooLong) return message + "longer than the longest line a text holds (32767 characters)";
    message += "code " + std::to_string(line.code) + " cannot be ";
    message += work == coding::CodeV10File || work == coding::CodeV11File ? "coded" : "decoded";
    message += work == coding::CodeV10File || work == coding::DecodeV10File ? " by v1.0 code" : " by v1.1 code";
    if (line.besideControlCodes) message += " beside the line's codes below 26";
    return message;
  }

  // The names of the outputs written whole, one a line.
  void nameWritten(const std::vector<std::string>& paths) {
    if (options_.quiet) return;
    for (const std::string& path : paths) {
      const std::string line = (namesQuoted_ ? QuotedName(path) : path) + "\n";
      if (std::fwrite(line.data(), 1, line.size(), output_) != line.size() || std::fflush(output_) != 0) {
        if (namesError_ == 0) namesError_ = errno != 0 ? errno : EIO;
      }
    }
  }

  Command command_;
  const BatchOptions& options_;
  std::FILE* output_;
  std::FILE* errors_;
  BatchProgress* progress_;
  bool namesQuoted_;   // standard output is a terminal
  int namesError_ = 0;  // why a name could not be written
};

// 1234567 with the units {"B", "kB", ...} as "1.2 MB".
std::string InUnits(double amount, const char* const (&units)[4]) {
  int unit = 0;
  while (amount >= 1000 && unit < 3) {
    amount /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", amount, units[unit]);
  return text;
}

std::string Rate(double bytesPerSecond) { return InUnits(bytesPerSecond, {"B/s", "kB/s", "MB/s", "GB/s"}); }
std::string Bytes(double bytes) { return InUnits(bytes, {"B", "kB", "MB", "GB"}); }

}  // namespace

services::file_names::GivenName CharactersOf(std::string_view name) {
  services::file_names::GivenName given;
  for (std::size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    std::size_t length = 1;
    char code = kUnknownCharacter;
    if (lead < 0x20 || lead == 0x7F) {
      code = static_cast<char>(lead);
    } else if (const auto character = base::DecodeUtf8Character(name.substr(i))) {
      length = character->length;
      const std::optional<std::uint8_t> known = base::CodeOfUnicode(character->point);
      if (known && (character->point < 0x80 || (*known >= 0x20 && *known != 0x7F))) code = static_cast<char>(*known);
    }
    given.codes += code;
    given.characters.emplace_back(name.substr(i, length));
    i += length;
  }
  return given;
}

services::OutputRule BatchOutputRule(const BatchOptions& options, bool toStandardOutput) {
  services::OutputRule rule;
  rule.existing = options.existing == ExistingOutput::append    ? services::ExistingOutput::append
                  : options.existing == ExistingOutput::replace ? services::ExistingOutput::replace
                                                                : services::ExistingOutput::refuse;
  rule.wholeOrNothing = true;
  rule.toStandardOutput = toStandardOutput;
  return rule;
}

void BatchProgress::startFile(const std::string& name) {
  inFile_ = true;
  name_ = name.size() <= kLongestName ? name : "..." + name.substr(name.size() - (kLongestName - 3));
  start_ = Clock::now();
}

void BatchProgress::update() {
  if (terminal_ == nullptr || !inFile_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kQuietTime) return;
  if (shownLength_ != 0 && now - lastDrawn_ < kRedrawPeriod) return;
  draw(now);
}

void BatchProgress::draw(Clock::time_point now) {
  const services::ReadProgress read = services::ReadProgressOf(coding::kInputFile);
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = "\r" + name_ + " [";
  if (read.size > 0) {
    const double part = std::min(1.0, static_cast<double>(read.bytesRead) / static_cast<double>(read.size));
    const int filled = static_cast<int>(part * kBarWidth);
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), ' ');
    char percent[16];
    std::snprintf(percent, sizeof percent, "] %3d%%  ", static_cast<int>(part * 100));
    line += percent;
  } else {  // a stream: no size to measure by, only the bytes read
    line.pop_back();
    line += Bytes(static_cast<double>(read.bytesRead)) + " read  ";
  }
  line += Rate(static_cast<double>(read.bytesRead) / seconds);
  const std::size_t length = line.size() - 1;
  if (length < shownLength_) line.append(shownLength_ - length, ' ');  // over what a longer line left
  std::fwrite(line.data(), 1, line.size(), terminal_);
  std::fflush(terminal_);
  shownLength_ = std::max(shownLength_, length);
  lastDrawn_ = now;
}

void BatchProgress::endFile() {
  inFile_ = false;
  if (terminal_ == nullptr || shownLength_ == 0) return;
  std::string blank(shownLength_ + 2, ' ');  // CR, blanks over the line shown, CR
  blank.front() = blank.back() = '\r';
  std::fwrite(blank.data(), 1, blank.size(), terminal_);
  std::fflush(terminal_);
  shownLength_ = 0;
}

int RunBatch(Command command, const std::vector<std::string>& files, const BatchOptions& options, std::FILE* output,
             std::FILE* errors, BatchProgress* progress) {
  // The batch's rules hold for its run only: whatever ends it (a quit, a signal), the outputs
  // still open are given up under them before the end sequence runs.
  struct BatchRules {
    BatchRules() {
      services::file_names::UseNameRules(services::file_names::NameRules::given);
      services::file_names::RememberResolvedFolder(true);  // the call's names mostly share one
    }
    ~BatchRules() {
      services::file_names::RememberResolvedFolder(false);
      services::CloseAllFiles();
      services::SetOutputRule({});
      services::file_names::UseGivenName({});
      services::file_names::UseNameRules(services::file_names::NameRules::typed);
    }
  } rules;
  SeedGeneratorFromClock();
  Batch batch(command, options, output, errors, progress);
  return batch.run(files);
}

}  // namespace app
