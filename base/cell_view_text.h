// The cell view as text, as a snapshot's .txt file, the page and the tests read a screen.
#pragma once

#include <string>

#include "base/host.h"

namespace base {

// The .txt form of a picture: 30 rows of text, an empty line, 30 rows of 80 colour digits.
std::string CellViewText(const host::Picture& picture);

// Row 1-30 of the cell view as UTF-8, trailing blanks cut.
std::string CellRowText(const host::Picture& picture, int row);

}  // namespace base
