// The program entry: chooses the host, runs the front end, and ends every way through one end
// sequence whose exit status it returns.
#include "app/front_end.h"
#include "host/host.h"
#include "services/platform.h"
#include "services/runtime_error.h"

int main() {
  const auto platform = host::ChooseHost();
  services::AttachPlatform(*platform);
  return services::RunProgram(app::RunFrontEnd);
}
