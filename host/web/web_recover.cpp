// The page's "Recover text" (recover.js): the recovery of a file in the page's folder, while
// the program runs (the page offers it only then).
#include <emscripten.h>

#include <string>

#include "app/recover_command.h"

extern "C" {

// The answer as JSON, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zovavere_recover(const char* name) {
  static std::string answer;
  answer = app::RecoverForPage(name);
  return answer.c_str();
}

}  // extern "C"
