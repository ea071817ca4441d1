// The three phases of the opening show, which OpeningAnimation plays in this order after the
// start-up. Each runs alone on a graphics screen, so that its drawing can be watched step by step.
#pragma once

namespace app::opening {

// 28 rows of random characters in green, each filled from column 1.
void RandomCharacterScreen();
// A light-blue frame that opens out from the centre point in 40 steps, blacking out its inside.
void GrowingFrame();
// "Zovavere..." inside the frame, then the 3-second pause.
void Caption();

}  // namespace app::opening
