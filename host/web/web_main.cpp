// The program entry in the browser: runs the front end on the web host in the page's folder
// and, once it has ended, tells the page how. The page calls it again to start again.
#include <unistd.h>

#include <optional>
#include <string>

#include "app/front_end.h"
#include "host/web/web_host.h"
#include "services/platform.h"
#include "services/runtime_error.h"

namespace {

// The page keeps the program's current directory in the browser's storage (page.js).
constexpr const char* kFolder = "/files";

// The report line after a run-time error, "*Break*" after a break, nothing after the normal end.
std::string HowItEnded(const std::optional<services::ProgramEnd>& end) {
  if (!end) return "";
  switch (end->reason) {
    case services::EndReason::runtimeError: return services::ReportLine(end->error, end->location);
    case services::EndReason::breakKey: return "*Break*";
    case services::EndReason::normal:
    case services::EndReason::hostQuit: break;
  }
  return "";
}

}  // namespace

int main() {
  std::optional<services::ProgramEnd> end;
  int status = 0;
  {
    const auto platform = host::MakeWebHost();
    if (chdir(kFolder) != 0) platform->writeConsole("The page's folder is missing; files go to a temporary one.\n");
    services::AttachPlatform(*platform);
    // The end is only looked at on its way to the one end sequence, which runs as everywhere.
    status = services::RunProgram([&end] {
      try {
        app::RunFrontEnd();
      } catch (const services::ProgramEnd& programEnd) {
        end = programEnd;
        throw;
      }
    });
  }
  host::ShowProgramEnd(HowItEnded(end));
  return status;
}
