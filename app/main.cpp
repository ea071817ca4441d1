// The program entry: reads the command line and answers it at once, or chooses the host (the
// batch host for a batch command) and runs the full-screen program or the batch; every run ends
// through one end sequence, whose exit status it returns.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/batch.h"
#include "app/command_line.h"
#include "app/front_end.h"
#include "app/recover_command.h"
#include "host/batch/batch_host.h"
#include "host/host.h"
#include "services/platform.h"
#include "services/runtime_error.h"

namespace {

int RunFullScreen(const app::CommandLine& commandLine) {
  app::SetEnvironmentOfOptions(commandLine);
  const auto platform = host::ChooseHost();
  services::AttachPlatform(*platform);
  return services::RunProgram(commandLine.opening ? app::RunFrontEnd : app::RunFrontEndWithoutOpening);
}

int RunBatchCommand(const app::CommandLine& commandLine) {
  unsetenv("ZOVAVERE_SNAPSHOTS");  // a batch shows no screen to take pictures of
  app::BatchProgress progress(isatty(STDERR_FILENO) == 1 ? stderr : nullptr);
  const auto platform = host::MakeBatchHost([&progress] { progress.update(); });
  services::AttachPlatform(*platform);
  if (commandLine.command == app::Command::inspect || commandLine.recovery.any()) {
    return services::RunProgram([&] {
      app::RunRecovery(commandLine.command, commandLine.recovery, commandLine.files, stdout, stderr);
    });
  }
  return services::RunProgram(
      [&] { app::RunBatch(commandLine.command, commandLine.files, stdout, stderr, &progress); });
}

}  // namespace

int main(int argc, char* argv[]) {
  const app::CommandLine commandLine = app::ParseCommandLine(argc, argv);
  switch (commandLine.command) {
    case app::Command::answer:
      std::fputs(commandLine.output.c_str(), stdout);
      std::fputs(commandLine.errorOutput.c_str(), stderr);
      return commandLine.exitStatus;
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
