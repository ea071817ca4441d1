// Typed answers.
#include "services/input.h"

#include "services/keyboard.h"
#include "services/platform.h"
#include "services/screen.h"

namespace services {
namespace {

Text ReadAnswer(std::string_view prompt) {
  screen::WriteChars(prompt);
  screen::WriteChars("? ");
  BeginWait();
  Text answer;
  for (;;) {
    const auto key = keyboard::WaitForKey();
    if (!key || key->code == 3) {
      for (const char c : answer) Platform().transcribeChar(static_cast<std::uint8_t>(c));
      BreakProgram();
    }
    if (key->code == 13) break;
    if (key->code >= 32) {
      answer += static_cast<char>(key->code);
      screen::WriteGlyph(key->code, false);
    }
  }
  for (const char c : answer) Platform().transcribeChar(static_cast<std::uint8_t>(c));
  screen::LineEnd();
  return answer;
}

}  // namespace

Text InputText(std::string_view prompt) { return ReadAnswer(prompt); }

number InputNumber(std::string_view prompt) {
  const Text answer = ReadAnswer(prompt);
  return static_cast<number>(std::atof(answer.c_str()));
}

}  // namespace services
