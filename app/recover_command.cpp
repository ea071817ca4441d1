// The recovery commands: each file opened through the file service (its name rules and
// errors), its raw bytes handed to the recovery, the lines written to the outputs that its
// codings name, and the report.
#include "app/recover_command.h"

#include <sys/stat.h>

#include <optional>
#include <set>

#include "app/batch.h"
#include "app/front_end.h"
#include "base/codepage437.h"
#include "coding/frame.h"
#include "coding/operations.h"
#include "coding/recovery.h"
#include "coding/recovery_report.h"
#include "coding/recovery_scores.h"
#include "services/files.h"
#include "services/keyboard.h"
#include "services/program.h"
#include "services/runtime_error.h"

namespace app {
namespace {

namespace recovery = coding::recovery;
using services::Text;

// The file numbers a recovery reads and writes: the operations' own on the command line; on
// the page, where the menu may hold those, two others.
struct FileNumbers {
  int input = coding::kInputFile;
  int output = coding::kOutputFile;
};
constexpr FileNumbers kPageFiles{3, 4};

// The raw bytes of the input.
class InputBytes : public recovery::Source {
 public:
  explicit InputBytes(int file = coding::kInputFile) : file_(file) {}
  std::size_t read(char* buffer, std::size_t size) override { return services::ReadBytes(file_, buffer, size); }
  void rewind() override { services::RewindFile(file_); }

 private:
  int file_;
};

// An extension line that may name an output beside the input: a dot first, and nothing that
// leads elsewhere (a directory separator or a drive).
bool NamesAnOutput(const std::string& extension) {
  return !extension.empty() && extension[0] == '.' && extension.find_first_of("/\\:") == std::string::npos;
}

// Writes each coding's lines into the output it names (the base name and its extension line,
// .txt for v1.0 code or an extension line that names none), appended to as decode does. With
// `writing` false it only names them.
class OutputWriter : public recovery::Sink {
 public:
  OutputWriter(const Text& enteredName, recovery::FileReport& report, bool writing, bool omitUncertain, int file)
      : enteredName_(enteredName), report_(report), writing_(writing), omitUncertain_(omitUncertain), file_(file) {}

  void startCoding(const recovery::CodingStart& coding) override {
    const std::string extension = coding.extension && NamesAnOutput(*coding.extension) ? *coding.extension : ".txt";
    const Text name = coding::OutputName(enteredName_, extension);
    report_.codings.back().output = base::Utf8OfCodes(name);
    if (!writing_ || name == current_) return;
    close();
    services::OpenFile(name, file_, services::ForAppending);
    current_ = name;
    written_.push_back(report_.codings.back().output);
  }
  void line(const recovery::RecoveredLine& line) override {
    if (!writing_ || (omitUncertain_ && line.state == recovery::LineState::uncertain)) return;
    services::WriteLine(file_, line.text);
  }
  void certainLines(const recovery::CertainLines& lines) override {
    if (writing_) services::WriteEndedLines(file_, lines.written, lines.ends);
  }
  void unreadable(std::int64_t, std::int64_t) override {}
  void padding(std::int64_t, std::int64_t) override {}

  void close() {
    if (current_.empty()) return;
    services::CloseFile(file_);
    current_.clear();
  }
  const std::vector<std::string>& written() const { return written_; }

 private:
  Text enteredName_;
  recovery::FileReport& report_;
  bool writing_;
  bool omitUncertain_;
  int file_;
  Text current_;
  std::vector<std::string> written_;
};

std::string FirstBytes(recovery::Source& source) {
  std::string bytes(recovery::kSniffLength, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n = source.read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  source.rewind();
  return bytes;
}

struct FileOutcome {
  int status = 0;
  std::string report;           // inspect's, or the JSON of --report
  std::string message;          // a refusal's, or the summary line
};

// The candidates of an offset that is not certain: "97, 98 (0.4 nats less likely) or 65 (...)".
std::string Candidates(const recovery::OffsetRanking& ranking) {
  std::string text = std::to_string(ranking.best);
  for (std::size_t i = 1; i < ranking.candidates.size(); ++i) {
    const auto& [offset, behind] = ranking.candidates[i];
    if (behind >= recovery::InNats(recovery::kCertainMargin)) break;
    char nats[32];
    std::snprintf(nats, sizeof nats, "%.1f", behind);
    text += ", " + std::to_string(offset) + " (" + nats + " nats less likely)";
  }
  return text;
}

// decode --offset without --recover: the plain decoder under the offset given or found.
FileOutcome DecodeUnderOffset(const RecoveryOptions& options, const std::string& name, const Text& enteredName) {
  FileOutcome outcome;
  int offset = options.offset.value_or(0);
  if (options.findOffset) {
    services::OpenFile(enteredName, coding::kInputFile, services::ForReading);
    InputBytes source;
    const recovery::OffsetRanking ranking = recovery::RankOffsets(source);
    services::CloseFile(coding::kInputFile);
    if (ranking.margin < recovery::InNats(recovery::kCertainMargin)) {
      outcome.status = 3;
      outcome.message = name + ": the offset is not certain: " + Candidates(ranking) +
                        (ranking.oneWord ? "; one word cannot decide it" : "") + "; nothing written";
      return outcome;
    }
    offset = ranking.best;
  }
  const coding::FileResult result = coding::DecodeV10FileWithOffset(enteredName, offset);
  if (!result.written) {
    outcome.status = 1;
    outcome.message = name + ": " + std::string(result.refusal);
    return outcome;
  }
  outcome.message = name + ": v1.0 code, offset " + std::to_string(offset);
  return outcome;
}

// The recovery of one file, its outputs written unless inspecting, and its report.
recovery::FileReport RecoverInto(const std::string& name, const Text& enteredName, bool writing, bool omitUncertain,
                                 std::optional<int> offset, FileNumbers files, std::vector<std::string>& written) {
  services::OpenFile(enteredName, files.input, services::ForReading);
  InputBytes source(files.input);
  const std::string firstBytes = FirstBytes(source);
  recovery::FileReport report;
  report.file = name;
  report.format = recovery::SniffFormat(firstBytes);
  report.lineEnds = std::string(recovery::SniffLineEnds(firstBytes));
  OutputWriter writer(enteredName, report, writing, omitUncertain, files.output);
  recovery::ReportingSink sink(report, &writer);
  recovery::Options recoveryOptions;
  recoveryOptions.offset = offset;
  recovery::Recover(report.format, source, sink, recoveryOptions);
  writer.close();
  services::CloseFile(files.input);
  written = writer.written();
  return report;
}

FileOutcome RecoverFile(Command command, const RecoveryOptions& options, const std::string& name,
                        const Text& enteredName) {
  const bool inspecting = command == Command::inspect;
  FileOutcome outcome;
  std::vector<std::string> written;  // named by the file service's list
  const recovery::FileReport report =
      RecoverInto(name, enteredName, !inspecting, options.omitUncertain, options.offset, {}, written);
  outcome.status = report.exitStatus();
  outcome.message = recovery::SummaryLine(report);
  if (inspecting) outcome.report = options.json ? recovery::JsonReport(report) : recovery::TextReport(report);
  else if (options.report) outcome.report = recovery::JsonReport(report);
  return outcome;
}

}  // namespace

std::string RecoverForPage(const std::string& name) {
  std::string answer;
  std::vector<std::string> written;
  const services::file_names::GivenName given = CharactersOf(name);
  std::string json;
  std::string summary;
  int status = 1;
  if (given.codes.size() >= 4) {
    services::file_names::UseGivenName(given);
    const int error = services::RunUntilRuntimeError([&] {
      const recovery::FileReport report = RecoverInto(name, given.codes, true, false, std::nullopt, kPageFiles, written);
      json = recovery::JsonReport(report);
      summary = recovery::SummaryLine(report);
      status = report.exitStatus();
    });
    services::RunUntilRuntimeError([] {  // after an error, what it left open
      services::CloseFile(kPageFiles.input);
      services::CloseFile(kPageFiles.output);
    });
    services::file_names::UseGivenName({});
    if (error != 0) {
      status = error;
      summary = name + ": " + services::ErrorMessage(error) + " (error " + std::to_string(error) + ")";
    }
  } else {
    summary = name + ": the name is too short (it needs four characters or more)";
  }
  if (json.empty()) json = "null\n";
  json.pop_back();  // its line end
  std::string outputs;
  for (const std::string& output : written) {
    if (!outputs.empty()) outputs += ',';
    outputs += recovery::JsonText(output);
  }
  return "{\"status\":" + std::to_string(status) + ",\"summary\":" + recovery::JsonText(summary) +
         ",\"outputs\":[" + outputs + "],\"report\":" + json + "}";
}

void RunRecovery(Command command, const RecoveryOptions& options, const BatchOptions& batch,
                 const std::vector<std::string>& files, std::FILE* output, std::FILE* errors) {
  int firstFailure = 0;
  // The report file is written whole at the end, and never over a file that exists.
  std::string reports;
  struct stat status {};
  if (options.report && ::stat(options.report->c_str(), &status) == 0) {
    std::fprintf(errors, "zovavere-coder: %s: the report file exists already; nothing done\n", options.report->c_str());
    services::EndProgram(1);
  }
  for (const std::string& name : files) {
    services::keyboard::PumpEvents();
    // The name reaches the file system with its own bytes, and the outputs follow the batch's
    // rules for outputs that exist.
    const services::file_names::GivenName given = CharactersOf(name);
    services::file_names::UseGivenName(given);
    services::SetOutputRule(BatchOutputRule(batch, false));
    FileOutcome outcome;
    if (given.codes.size() < 4) {
      outcome.status = 1;
      outcome.message = name + ": the name is too short (it needs four characters or more)";
    } else {
      const int error = services::RunUntilRuntimeError([&] {
        outcome = command == Command::decode && !options.recover ? DecodeUnderOffset(options, name, given.codes)
                                                                 : RecoverFile(command, options, name, given.codes);
      });
      if (error == services::kOutputExists) {
        outcome.status = 1;
        outcome.message = name + ": " + services::LastFileFailure().path + " exists; --append adds to it, --force replaces it";
      } else if (error != 0) {
        outcome.status = error;
        outcome.message = name + ": " + services::ErrorMessage(error) + " (error " + std::to_string(error) + ")";
      }
    }
    if (!batch.quiet) {
      for (const std::string& written : services::OutputsWritten()) std::fprintf(output, "%s\n", written.c_str());
    }
    if (command == Command::inspect) std::fputs(outcome.report.c_str(), output);
    else reports += outcome.report;
    std::fprintf(errors, "zovavere-coder: %s\n", outcome.message.c_str());
    std::fflush(output);
    if (firstFailure == 0) firstFailure = outcome.status;
  }
  if (options.report) {
    std::FILE* report = std::fopen(options.report->c_str(), "wx");
    const bool whole = report != nullptr && std::fwrite(reports.data(), 1, reports.size(), report) == reports.size();
    if (report == nullptr || std::fclose(report) != 0 || !whole) {
      std::fprintf(errors, "zovavere-coder: %s: the report could not be written\n", options.report->c_str());
      if (firstFailure == 0) firstFailure = 75;
    }
  }
  services::SetOutputRule({});
  services::file_names::UseGivenName({});
  services::EndProgram(firstFailure);
}

}  // namespace app
