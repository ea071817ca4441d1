// The contract's one piece of shared behaviour: the end line on standard error.
#include "base/host.h"

namespace host {

std::string ErrorLineOf(const EndReport& end) {
  if (end.report.empty()) return {};
  std::string line = "zovavere-coder: ";
  line += end.report;
  line += '\n';
  return line;
}

}  // namespace host
