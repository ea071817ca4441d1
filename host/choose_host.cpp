// Which host a run gets: ZOVAVERE_HOST names one; otherwise the stream host for a pipe or a
// file on standard input, a window where a window system is named and answers, the terminal
// host when standard input and output are both terminals that can show the screen, else the
// stream host (a line mode on a terminal that cannot place the cursor). A window system that
// is named but does not answer (a stale DISPLAY over SSH) is said on standard error.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/host.h"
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

bool WindowSystemNamed() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

// The display the window would be opened on, for a message.
std::string DisplayName() { return IsSet("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : std::getenv("DISPLAY"); }

void SayNoWindow(std::string_view instead) {
  std::fprintf(stderr, "zovavere-coder: cannot open a window on %s%.*s\n", DisplayName().c_str(),
               static_cast<int>(instead.size()), instead.data());
}

bool TerminalAtBothEnds() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

}  // namespace

std::unique_ptr<Host> ChooseHost() {
  const char* named = std::getenv("ZOVAVERE_HOST");
  const std::string_view choice = named != nullptr ? named : "";
  if (choice == "stream") return MakeStreamHost();
  if (choice == "window") {
    if (!WindowSystemNamed()) {
      std::fprintf(stderr, "zovavere-coder: cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
      return nullptr;
    }
    if (auto window = MakeWindowHostIfReachable()) return window;
    SayNoWindow("");
    return nullptr;
  }
  if (choice == "terminal") return MakeTerminalHost();
  if (!choice.empty()) {
    std::fprintf(stderr, "zovavere-coder: unknown ZOVAVERE_HOST \"%s\"; choosing as usual\n", named);
  }
  if (InputIsPipeOrFile()) return MakeStreamHost();
  if (WindowSystemNamed()) {
    if (auto window = MakeWindowHostIfReachable()) return window;
  }
  const bool terminal = TerminalAtBothEnds() && !WhyTerminalCannotShowTheScreen();
  if (WindowSystemNamed()) SayNoWindow(terminal ? "; using the terminal" : "; using standard input and output");
  if (terminal) return MakeTerminalHost();
  return MakeStreamHost();
}

}  // namespace host
