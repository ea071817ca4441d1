// The program entry: reads the command line and answers it at once, or chooses the host (the
// batch host for a batch command) and runs the full-screen program or the batch; every run ends
// through one end sequence, whose exit status it returns.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/batch.h"
#include "app/command_line.h"
#include "app/front_end.h"
#include "app/recover_command.h"
#include "host/batch/batch_host.h"
#include "host/choose_host.h"
#include "services/platform.h"
#include "services/program.h"
#include "services/runtime_error.h"

namespace {

int RunFullScreen(const app::CommandLine& commandLine) {
  const base::RunOptions options = app::RunOptionsOf(commandLine);
  const auto platform = host::ChooseHost(options);
  if (platform == nullptr) return 1;  // the window named cannot be opened: said on standard error
  services::AttachPlatform(*platform, options);
  return services::RunProgram(commandLine.opening ? app::RunFrontEnd : app::RunFrontEndWithoutOpening);
}

int RunBatchCommand(const app::CommandLine& commandLine) {
  app::BatchProgress progress(isatty(STDERR_FILENO) == 1 ? stderr : nullptr);
  const auto platform = host::MakeBatchHost([&progress] { progress.update(); });
  services::AttachPlatform(*platform);  // no snapshots: a batch shows no screen to take pictures of
  if (commandLine.command == app::Command::inspect || commandLine.recovery.any()) {
    return services::RunProgram([&] {
      app::RunRecovery(commandLine.command, commandLine.recovery, commandLine.batch, commandLine.files, stdout, stderr);
    });
  }
  return services::RunProgramToStatus(
      [&] { return app::RunBatch(commandLine.command, commandLine.files, commandLine.batch, stdout, stderr, &progress); });
}

// Writes an answer's text; a standard output that does not take it all (a full disk, a closed
// pipe) makes the status 1, with a line that says why.
int Answer(const app::CommandLine& answer) {
  std::fputs(answer.errorOutput.c_str(), stderr);
  const std::string_view text = answer.output;
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (written && std::fflush(stdout) == 0) return answer.exitStatus;
  std::fprintf(stderr, "zovavere-coder: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  const app::CommandLine commandLine = app::ParseCommandLine(argc, argv);
  switch (commandLine.command) {
    case app::Command::answer:
      return Answer(commandLine);
    case app::Command::fullScreen:
      return RunFullScreen(commandLine);
    case app::Command::code:
    case app::Command::codeV10:
    case app::Command::decode:
    case app::Command::inspect:
      break;
  }
  return RunBatchCommand(commandLine);
}
