// The text helpers.
#include "services/text.h"

#include <algorithm>

namespace services {

Text LeftPart(std::string_view text, int n, const Where& where) {
  if (n < 0) RaiseRuntimeError(5, where);
  return Text(text.substr(0, static_cast<std::size_t>(n)));
}

Text RightPart(std::string_view text, int n, const Where& where) {
  if (n < 0) RaiseRuntimeError(5, where);
  const std::size_t keep = std::min(text.size(), static_cast<std::size_t>(n));
  return Text(text.substr(text.size() - keep));
}

Text JoinText(std::string_view a, std::string_view b, const Where& where) {
  Text joined(a);
  AppendText(joined, b, where);
  return joined;
}

bool SameText(std::string_view a, std::string_view b) { return a == b; }

Text RepeatChar(int count, int code, const Where& where) {
  if (count < 0) RaiseRuntimeError(5, where);
  if (count > limits::kMaxTextLength) RaiseRuntimeError(14, where);
  return Text(static_cast<std::size_t>(count), static_cast<char>(code & 0xFF));
}

}  // namespace services
