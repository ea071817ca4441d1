// The batch commands and their progress line.
#include "app/batch.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/front_end.h"
#include "coding/operations.h"
#include "services/codepage437.h"
#include "services/files.h"
#include "services/keyboard.h"
#include "services/runtime_error.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using services::Text;

constexpr auto kQuietTime = 500ms;     // a file done sooner shows no progress line
constexpr auto kRedrawPeriod = 100ms;  // at most ten redraws a second
constexpr int kBarWidth = 20;
constexpr std::size_t kLongestName = 32;  // the line stays within 80 columns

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

void ReportFailure(std::FILE* errors, const std::string& name, std::string_view message) {
  std::fprintf(errors, "zovavere-coder: %s: %.*s\n", name.c_str(), static_cast<int>(message.size()), message.data());
}

// One file, as the menu operation does it with the name typed; its failure's number (0 none).
int ProcessFile(Command command, const std::string& name, std::FILE* output, std::FILE* errors,
                BatchProgress* progress) {
  const coding::FileWork work = WorkFor(command, name);
  if (work == nullptr) {
    ReportFailure(errors, name, "the name must end in .c11 (v1.1 code) or .cod (v1.0 code)");
    return 1;
  }
  if (name.empty()) {  // the menu operation's own check of an empty name
    ReportFailure(errors, name, coding::kNoFilename);
    return 1;
  }
  const std::optional<Text> enteredName = TypedName(name);
  if (!enteredName) {
    ReportFailure(errors, name, "the name holds a character that code page 437 does not have");
    return 1;
  }
  coding::FileResult result;
  if (progress != nullptr) progress->startFile(name);
  const int error = services::RunUntilRuntimeError([&] { result = work(*enteredName); });
  if (progress != nullptr) progress->endFile();

  if (error != 0) {
    std::fprintf(errors, "zovavere-coder: %s: %s (error %d)\n", name.c_str(), services::ErrorMessage(error), error);
    return error;
  }
  if (!result.written) {
    ReportFailure(errors, name, result.refusal);
    return 1;
  }
  const std::string outputName = services::Utf8OfCodes(result.outputName);
  std::fwrite(outputName.data(), 1, outputName.size(), output);
  std::fputc('\n', output);
  std::fflush(output);
  return 0;
}

// 1234567 as "1.2 MB/s".
std::string Rate(double bytesPerSecond) {
  const char* const units[] = {"B/s", "kB/s", "MB/s", "GB/s"};
  int unit = 0;
  while (bytesPerSecond >= 1000 && unit < 3) {
    bytesPerSecond /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytesPerSecond, units[unit]);
  return text;
}

}  // namespace

std::optional<Text> TypedName(std::string_view name) {
  Text codes;
  for (std::size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    if (lead < 0x20 || lead == 0x7F) {
      codes += static_cast<char>(lead);
      ++i;
      continue;
    }
    const auto character = services::DecodeUtf8Character(name.substr(i));
    if (!character) return std::nullopt;
    const std::optional<std::uint8_t> code = services::CodeOfUnicode(character->point);
    if (!code) return std::nullopt;
    codes += static_cast<char>(*code);
    i += character->length;
  }
  return codes;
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
  } else {
    line.append(static_cast<std::size_t>(kBarWidth), '?');
    line += "]  ";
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

void RunBatch(Command command, const std::vector<std::string>& files, std::FILE* output, std::FILE* errors,
              BatchProgress* progress) {
  SeedGeneratorFromClock();
  int firstFailure = 0;
  for (const std::string& name : files) {
    services::keyboard::PumpEvents();  // a signal that came during the last file ends the run here
    const int failure = ProcessFile(command, name, output, errors, progress);
    if (firstFailure == 0) firstFailure = failure;
  }
  services::EndProgram(firstFailure);
}

}  // namespace app
