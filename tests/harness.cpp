// The in-process runner of the tests.
#include "tests/harness.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "app/front_end.h"
#include "base/cell_view_text.h"
#include "services/display.h"
#include "services/graphics.h"
#include "services/numbers.h"
#include "services/platform.h"
#include "services/program.h"
#include "services/runtime_error.h"

namespace testing_support {

// Runs a body of service calls as a program on a test host and reads back the screen, the way it
// ended or a file. The other runners all go through RunOnTestHost, which attaches the host before
// the program starts, because the body's service calls depend on it. The screen readers use the
// display's current picture, so they show the run attached last.
int RunOnTestHost(host::TestHost& host, const std::function<void()>& body, const base::RunOptions& options) {
  services::AttachPlatform(host, options);
  return services::RunProgram(body);
}

int RunOnScreen(host::TestHost& host, const std::function<void()>& body) {
  return RunOnTestHost(host, [&] {
    services::SetGraphicsMode(12);
    body();
    // Reached only if the body returns; a body that raises an error ends the run with that error
    // instead.
    services::EndProgram();
  });
}

int RunWholeProgram(host::TestHost& host) { return RunOnTestHost(host, app::RunFrontEnd); }

int RunOperationOnTestHost(host::TestHost& host, void (*operation)(), std::optional<std::uint32_t> state,
                           const std::function<void()>& after) {
  return RunOnTestHost(host, [&] {
    services::SetGraphicsMode(12);
    // Set just before the operation, so that its random numbers start from the given state.
    if (state) services::numbers::SetGeneratorState(*state);
    operation();
    // An empty std::function throws when called, hence the test. If the operation ends the
    // program, this step is not reached.
    if (after) after();
  });
}

std::string ScreenRow(int row) { return base::CellRowText(services::display::CurrentPicture(), row); }

std::vector<std::string> ScreenRows() {
  // The empty first entry makes the index equal the row number.
  std::vector<std::string> rows(1);
  for (int row = 1; row <= 30; ++row) rows.push_back(ScreenRow(row));
  return rows;
}

int CellColour(int row, int column) { return services::display::CurrentPicture().cell(row, column).colour; }

std::optional<services::ProgramEnd> EndOf(const std::function<void()>& call) {
  try {
    // Catches program ends only; other exceptions pass through to the test.
    call();
  } catch (const services::ProgramEnd& end) {
    return end;
  }
  return std::nullopt;
}

int ErrorOf(const std::function<void()>& call) {
  const std::optional<services::ProgramEnd> end = EndOf(call);
  if (!end) return 0;
  return end->reason == services::EndReason::runtimeError ? end->error : kOtherEnd;
}

std::string TitleBarText(int before, const std::string& title, int after) {
  std::string bar;
  // One cell on the screen but three bytes in UTF-8, so the string's size is not the bar's width.
  for (int i = 0; i < before; ++i) bar += "\u2550";
  bar += title;
  for (int i = 0; i < after; ++i) bar += "\u2550";
  return bar;
}

std::vector<std::string> Lines(const std::string& transcript) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(transcript);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool WriteBytes(const std::string& path, std::string_view bytes) {
  // Binary mode keeps line ends from being translated; an existing file is replaced.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, just like an empty file.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testing_support
