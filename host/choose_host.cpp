// Which host a run gets: the options (--host or ZOVAVERE_HOST) name one; otherwise the stream
// host for a pipe or a file on standard input, a window where a window system is reachable, the
// terminal host when standard input and output are both terminals that can show the screen,
// else the stream host (a line mode on a terminal that cannot place the cursor).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/choose_host.h"
#include "host/stream/stream_host.h"
#include "host/terminal/terminal_host.h"
#include "host/window/window_host.h"

namespace host {
namespace {

bool InputIsPipeOrFile() {
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) != 0) return true;
  return S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode) || S_ISSOCK(status.st_mode);
}

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool WindowSystemReachable() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

bool TerminalAtBothEnds() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

}  // namespace

std::unique_ptr<Host> ChooseHost(const base::RunOptions& options) {
  const std::string& choice = options.host;
  if (choice == "stream") return MakeStreamHost();
  if (choice == "window") return MakeWindowHost();
  if (choice == "terminal") return MakeTerminalHost();
  if (!choice.empty()) {
    std::fprintf(stderr, "zovavere-coder: unknown ZOVAVERE_HOST \"%s\"; choosing as usual\n", choice.c_str());
  }
  if (InputIsPipeOrFile()) return MakeStreamHost();
  if (WindowSystemReachable()) return MakeWindowHost();
  if (TerminalAtBothEnds() && !WhyTerminalCannotShowTheScreen()) return MakeTerminalHost();
  return MakeStreamHost();
}

}  // namespace host
