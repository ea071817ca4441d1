// The start of the program: the seeding, the graphics screen and the opening show.
#include "app/opening.h"

#include "app/front_end.h"
#include "services/graphics.h"
#include "services/numbers.h"
#include "services/screen.h"
#include "services/text.h"

namespace app {

using namespace services;

namespace {

constexpr int kCharacterRows = 28;
constexpr number kCentreX = 320;
constexpr number kCentreY = 247;
constexpr number kStepX = 1.3f;  // the nearest single-precision values
constexpr number kStepY = 0.3f;
constexpr int kFrameSteps = 40;

}  // namespace

void SeedGeneratorFromClock() { SeedRandom(ClockSeconds()); }

void OpeningAnimation() {
  SeedGeneratorFromClock();
  SetGraphicsMode(12);
  PauseSeconds(1);
  opening::RandomCharacterScreen();
  opening::GrowingFrame();
  opening::Caption();
}

namespace opening {

void RandomCharacterScreen() {
  SetColour(2);
  for (int row = 1; row <= kCharacterRows; ++row) {
    const auto rowLength = static_cast<number>(RandomWholeBelow(77) + 1);
    for (int column = 1; column <= rowLength; ++column) {
      const auto code = static_cast<number>(RandomWholeBelow(222) + 33);
      PlaceCursor(row, column);
      PrintLine(CharFromCode(RoundToInteger(code)));
      BusyPause(200);
    }
    const auto rowPause = static_cast<number>(RandomWholeBelow(1000) + 1500);
    BusyPause(RoundToInteger(rowPause));
  }
}

void GrowingFrame() {
  number x1 = kCentreX, y1 = kCentreY;
  number x2 = kCentreX, y2 = kCentreY;
  for (int step = 1; step <= kFrameSteps; ++step) {
    // Single-precision sums, stored at every step: the pixel corners depend on it.
    x1 = x1 + -kStepX;
    y1 = y1 + -kStepY;
    x2 = x2 + kStepX;
    y2 = y2 + kStepY;
    FillBox(x1, y1, x2, y2, 0);
    DrawFrame(x1, y1, x2, y2, 9);
    BusyPause(4000);
  }
}

void Caption() {
  SetColour(14);
  PlaceCursor(16, 36);
  PrintLine("Zovavere...");
  PauseSeconds(3);
}

}  // namespace opening
}  // namespace app
