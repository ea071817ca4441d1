// Menu choices whose operations are still being built return to the menu at once.
#include "app/front_end.h"
#include "coding/operations.h"

namespace coding {

void CodeV11() { app::ReturnToMenuPause(); }
void DecodeV11() { app::ReturnToMenuPause(); }

}  // namespace coding
