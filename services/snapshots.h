// Snapshots for bug reports and tests: with a snapshot directory DIR given to the run, each wait
// and the end of the program write DIR/NNNN.png (the screen) and DIR/NNNN.txt (its cell view).
#pragma once

#include <string_view>

namespace services {

// Writes the next pair of files when snapshots are wanted; does nothing otherwise.
void TakeSnapshot();

// Starts numbering from 0001 again, into the directory (none when it is empty).
void ResetSnapshots(std::string_view directory);

}  // namespace services
