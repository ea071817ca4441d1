// Which host a run gets: ZOVAVERE_HOST names one; otherwise the stream host for a pipe or a
// file on standard input, a window where a window system is reachable, the terminal host when
// standard input and output are both terminals, else the stream host.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/host.h"
#include "host/stream/stream_host.h"
#include "host/terminal/terminal_host.h"

namespace host {
namespace {

bool InputIsPipeOrFile() {
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) != 0) return true;
  return S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode) || S_ISSOCK(status.st_mode);
}

// No window system to open a window on, and a terminal at both ends.
bool TerminalOnly() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool windowSystem = (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
  return !windowSystem && isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

}  // namespace

std::unique_ptr<Host> ChooseHost() {
  const char* named = std::getenv("ZOVAVERE_HOST");
  const std::string_view choice = named != nullptr ? named : "";
  if (choice == "stream") return MakeStreamHost();
  if (choice == "terminal") return MakeTerminalHost();
  if (!choice.empty()) {
    std::fprintf(stderr, "zovavere-coder: unknown ZOVAVERE_HOST \"%s\"; using the stream host\n", named);
  }
  if (InputIsPipeOrFile()) return MakeStreamHost();
  if (TerminalOnly()) return MakeTerminalHost();
  return MakeStreamHost();
}

}  // namespace host
