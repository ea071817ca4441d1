// What every screen of the program shares: its first line and its last wait.
#pragma once

#include <string_view>

namespace services {

// The first line of every screen: a run of double lines, the title and a second run, in
// yellow, then two empty lines.
void TitleBar(int before, std::string_view title, int after);

// The end of every screen but the menu and the closing: "Press any key to return to menu.."
// in light green, and a wait for any key.
void ReturnToMenuPause();

}  // namespace services
