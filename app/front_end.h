// The front end: the program's start, the menu loop and its screens, and the closing screen.
#pragma once

namespace app {

// The program's body: the opening show, then menu passes until the program ends.
void RunFrontEnd();
// The same without the show: the generator seeded as the opening seeds it, the graphics
// screen, then the menu.
void RunFrontEndWithoutOpening();

void OpeningAnimation();
// The opening's first step: the generator seeded from the clock.
void SeedGeneratorFromClock();
void MainMenu();
void BadChoiceScreen();
[[noreturn]] void ClosingScreen();

}  // namespace app
