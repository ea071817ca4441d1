// The menu loop: the menu screen, the dispatch of the choice and the bad-choice screen.
#include "app/front_end.h"
#include "coding/operations.h"
#include "generated/version.h"
#include "services/graphics.h"
#include "services/input.h"
#include "services/screen.h"
#include "services/screens.h"
#include "services/text.h"

namespace app {

using namespace services;

namespace {

constexpr const char* kEntryIndent = "                     ";  // 21 blanks: the digit in column 22

void MenuEntry(const char* text) {
  PrintLine(JoinText(kEntryIndent, text));
  PrintLine("");
}

}  // namespace

void RunFrontEnd() {
  OpeningAnimation();
  for (;;) MainMenu();
}

void RunFrontEndWithoutOpening() {
  SeedGeneratorFromClock();
  SetGraphicsMode(12);
  for (;;) MainMenu();
}

void MainMenu() {
  ClearScreen();
  TitleBar(29, version::kTitle, 29);
  SetColour(2);
  MenuEntry("1) Code any kind of text file to v1.1 code");
  MenuEntry("2) Decode a v1.1 .c11 file");
  MenuEntry("3) Code a .txt file to v1.0 code");
  MenuEntry("4) Decode a v1.0 .cod file");
  MenuEntry("5) Exit");
  PrintLine("");
  PrintLine("");
  SetColour(10);
  const number choice = InputNumber("Enter number");

  if (choice > 5) {
    BadChoiceScreen();
  } else if (choice <= 0) {
    BadChoiceScreen();
  } else if (choice == 1) {
    coding::CodeV11();
  } else if (choice == 2) {
    coding::DecodeV11();
  } else if (choice == 3) {
    coding::CodeV10();
  } else if (choice == 4) {
    coding::DecodeV10();
  } else if (choice == 5) {
    ClosingScreen();
  } else {
    coding::CodeV10();  // a fraction between 0 and 5 codes to v1.0, as choice 3 does
  }
}

void BadChoiceScreen() {
  ClearScreen();
  TitleBar(25, JoinText(version::kTitle, " - ERROR"), 25);
  SetColour(4);
  PrintLine("ERROR: Number must be from 1 to 5");
  PrintLine("");
  ReturnToMenuPause();
}

}  // namespace app
