// The program entry in the browser: runs the front end on the web host in the page's folder
// and, once it has ended, tells the page how. The page calls it again to start again.
#include <unistd.h>

#include "app/front_end.h"
#include "host/web/web_host.h"
#include "services/program.h"

namespace {

// The page keeps the program's current directory in the browser's storage (page.js).
constexpr const char* kFolder = "/files";

}  // namespace

int main() {
  int status = 0;
  {
    const auto platform = host::MakeWebHost();
    if (chdir(kFolder) != 0) platform->writeConsole("The page's folder is missing; files go to a temporary one.\n");
    services::AttachPlatform(*platform);
    status = services::RunProgram(app::RunFrontEnd);
  }
  host::ShowProgramEnd();
  return status;
}
