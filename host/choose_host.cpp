// Which host a run gets: the options (--host or ZOVAVERE_HOST) name one; otherwise the stream
// host for a pipe or a file on standard input, a window where a window system is named and
// answers, the terminal host when standard input and output are both terminals that can show
// the screen, else the stream host (a line mode on a terminal that cannot place the cursor). A
// window system that is named but does not answer (a stale DISPLAY over SSH) is said on
// standard error, and so is a host module that cannot be loaded: the window and terminal hosts
// are modules (host_modules.h), loaded only here and only when they are the choice.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/choose_host.h"
#include "host/host_modules.h"
#include "host/stream/stream_host.h"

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

// The module, or nothing after a line on standard error that says why, and what is used instead.
const ModuleTable* Module(HostModule module, std::string_view instead) {
  std::string error;
  const ModuleTable* table = LoadHostModule(module, error);
  if (table == nullptr) {
    std::fprintf(stderr, "zovavere-coder: cannot load the %s host: %s%.*s\n", NameOf(module), error.c_str(),
                 static_cast<int>(instead.size()), instead.data());
  }
  return table;
}

bool TerminalAtBothEnds() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

// The terminal host, when standard input and output are a terminal that can show the screen.
std::unique_ptr<Host> TerminalHostIfItCanShow() {
  if (!TerminalAtBothEnds()) return nullptr;
  const ModuleTable* terminal = Module(HostModule::terminal, "; using standard input and output");
  if (terminal == nullptr || WhyCannotRun(*terminal)) return nullptr;
  return MakeHost(*terminal);
}

}  // namespace

std::unique_ptr<Host> ChooseHost(const base::RunOptions& options) {
  const std::string& choice = options.host;
  if (choice == "stream") return MakeStreamHost();
  if (choice == "window") {
    if (!WindowSystemNamed()) {
      std::fprintf(stderr, "zovavere-coder: cannot open a window: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
      return nullptr;
    }
    const ModuleTable* window = Module(HostModule::window, "");
    if (window == nullptr) return nullptr;
    if (auto host = MakeHost(*window)) return host;
    SayNoWindow("");
    return nullptr;
  }
  if (choice == "terminal") {
    const ModuleTable* terminal = Module(HostModule::terminal, "");
    return terminal != nullptr ? MakeHost(*terminal) : nullptr;
  }
  if (!choice.empty()) {
    std::fprintf(stderr, "zovavere-coder: unknown ZOVAVERE_HOST \"%s\"; choosing as usual\n", choice.c_str());
  }
  if (InputIsPipeOrFile()) return MakeStreamHost();
  bool windowUnanswered = false;
  if (WindowSystemNamed()) {
    if (const ModuleTable* window = Module(HostModule::window, "; trying the terminal")) {
      if (auto host = MakeHost(*window)) return host;
      windowUnanswered = true;
    }
  }
  auto terminal = TerminalHostIfItCanShow();
  if (windowUnanswered) SayNoWindow(terminal != nullptr ? "; using the terminal" : "; using standard input and output");
  if (terminal != nullptr) return terminal;
  return MakeStreamHost();
}

}  // namespace host
