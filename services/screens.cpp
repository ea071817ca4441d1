// The title bar and the return-to-menu pause.
#include "services/screens.h"

#include "services/keyboard.h"
#include "services/screen.h"
#include "services/text.h"

namespace services {
namespace {

constexpr int kDoubleLine = 205;
constexpr int kTitleColour = 14;
constexpr int kPauseColour = 10;

}  // namespace

void TitleBar(int before, std::string_view title, int after) {
  SetColour(kTitleColour);
  PrintText(RepeatChar(before, kDoubleLine));
  PrintText(title);
  PrintLine(RepeatChar(after, kDoubleLine));
  PrintLine("");
  PrintLine("");
}

void ReturnToMenuPause() {
  SetColour(kPauseColour);
  PrintLine("Press any key to return to menu..");
  while (PollKey().empty()) {
  }
}

}  // namespace services
