// The options a run of the program starts with, as the command line and the environment give
// them to the program's entry, which hands them down as a value.
#pragma once

#include <string>

namespace base {

struct RunOptions {
  // The host of a full-screen run: "window", "terminal" or "stream"; empty when it is chosen by
  // what standard input and the desktop offer.
  std::string host;
  // Where each wait and the end write NNNN.png and NNNN.txt; empty for no snapshots.
  std::string snapshotDirectory;
};

}  // namespace base
