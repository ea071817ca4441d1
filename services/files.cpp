// Sequential text files.
#include "services/files.h"

namespace services {

int CloseAllFiles() { return 0; }

}  // namespace services
