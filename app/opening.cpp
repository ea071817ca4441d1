// The start of the program: seeding, the graphics screen and the opening show.
#include "app/front_end.h"
#include "services/graphics.h"
#include "services/numbers.h"

namespace app {

using namespace services;

void OpeningAnimation() {
  SeedRandom(ClockSeconds());
  SetGraphicsMode(12);
  PauseSeconds(1);
}

}  // namespace app
