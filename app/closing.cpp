// The closing screen of menu choice 5, which ends the program.
#include "app/front_end.h"
#include "services/runtime_error.h"

namespace app {

void ClosingScreen() { services::EndProgram(); }

}  // namespace app
