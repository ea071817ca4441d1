// Snapshots for bug reports and tests: with ZOVAVERE_SNAPSHOTS=DIR set, each wait and the end
// of the program write DIR/NNNN.png (the screen) and DIR/NNNN.txt (its cell view).
#pragma once

namespace services {

// Writes the next pair of files when snapshots are wanted; does nothing otherwise.
void TakeSnapshot();

// Starts numbering from 0001 again and reads ZOVAVERE_SNAPSHOTS anew.
void ResetSnapshots();

}  // namespace services
