// The page's "Recover text" (recover.js), a module of its own that the page loads at the first
// recovery: the recovery of a file in the program's folder, which the page lends this module at
// /files for each call. It runs on the batch host: no screen, no keys.
#include <emscripten.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/recover_command.h"
#include "host/batch/batch_host.h"
#include "services/program.h"

namespace {

constexpr const char* kFolder = "/files";

}  // namespace

extern "C" {

// The answer as JSON, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zovavere_recover(const char* name) {
  static const std::unique_ptr<host::Host> platform = [] {
    auto batch = host::MakeBatchHost();
    services::AttachPlatform(*batch);
    return batch;
  }();
  static std::string answer;
  if (chdir(kFolder) != 0) {
    answer = R"({"status":-1,"summary":"The program's folder is missing.","outputs":[],"report":null})";
    return answer.c_str();
  }
  answer = app::RecoverForPage(name);
  return answer.c_str();
}

}  // extern "C"
