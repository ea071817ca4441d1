// Snapshots for bug reports and tests: with ZOVAVERE_SNAPSHOTS=DIR set, each wait and the end
// of the program write DIR/NNNN.png (the screen) and DIR/NNNN.txt (its cell view).
#pragma once

#include <string>

#include "host/host.h"

namespace services {

// Writes the next pair of files when snapshots are wanted; does nothing otherwise.
void TakeSnapshot();

// The .txt form of a picture: 30 rows of text, an empty line, 30 rows of 80 colour digits.
std::string CellViewText(const host::Picture& picture);

// The 30 rows of the cell view as UTF-8, trailing blanks cut (for tests).
std::string CellRowText(const host::Picture& picture, int row);

// Starts numbering from 0001 again and reads ZOVAVERE_SNAPSHOTS anew.
void ResetSnapshots();

}  // namespace services
