// The front end: the program's start, the menu loop and its screens, and the closing screen.
#pragma once

namespace app {

// The program's body: the opening show, then menu passes until the program ends.
void RunFrontEnd();

void OpeningAnimation();
void MainMenu();
void BadChoiceScreen();
void ReturnToMenuPause();
[[noreturn]] void ClosingScreen();

}  // namespace app
