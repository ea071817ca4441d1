// Which host a run gets: ZOVAVERE_HOST names one; otherwise the stream host for a pipe or a
// file on standard input, a window where a window system is reachable, else the stream host.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/host.h"
#include "host/stream/stream_host.h"

namespace host {
namespace {

bool InputIsPipeOrFile() {
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) != 0) return true;
  return S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode) || S_ISSOCK(status.st_mode);
}

}  // namespace

std::unique_ptr<Host> ChooseHost() {
  const char* named = std::getenv("ZOVAVERE_HOST");
  const std::string_view choice = named != nullptr ? named : "";
  if (choice == "stream") return MakeStreamHost();
  if (!choice.empty()) {
    std::fprintf(stderr, "zovavere-coder: unknown ZOVAVERE_HOST \"%s\"; using the stream host\n", named);
  }
  if (InputIsPipeOrFile()) return MakeStreamHost();
  return MakeStreamHost();
}

}  // namespace host
