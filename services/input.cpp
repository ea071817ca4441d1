// Typed answers: the prompt, the line editor, the conversion of the answer, and the refusal
// ("Redo from start") that asks again.
#include "services/input.h"

#include <optional>

#include "services/line_editor.h"
#include "services/number_reader.h"
#include "services/platform.h"
#include "services/screen.h"

namespace services {
namespace {

bool IsAnswerBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

Text ReadAnswer(std::string_view prompt) {
  screen::WriteChars(prompt);
  screen::WriteChars("? ");
  BeginWait();
  return line_editor::EditAnswer();
}

// The refusal: an empty row (after the error's message, when there is one), "Redo from start",
// and the cursor at the start of the row where the prompt comes again.
void RefuseAnswer(const char* message = nullptr) {
  if (message != nullptr) {
    screen::LineEnd();
    screen::WriteChars(message);
  }
  screen::LineEnd();
  screen::WriteChars("Redo from start");
  screen::LineEnd();
}

// A text answer: quoted exactly, or up to a comma (which refuses it) less trailing blanks.
std::optional<Text> ConvertTextAnswer(std::string_view answer) {
  std::size_t pos = 0;
  while (pos < answer.size() && IsAnswerBlank(answer[pos])) ++pos;
  if (pos < answer.size() && answer[pos] == '"') {
    const std::size_t open = pos + 1;
    const std::size_t close = answer.find('"', open);
    if (close == std::string_view::npos) return Text(answer.substr(open));
    for (std::size_t i = close + 1; i < answer.size(); ++i) {
      if (!IsAnswerBlank(answer[i])) return std::nullopt;
    }
    return Text(answer.substr(open, close - open));
  }
  const std::size_t comma = answer.find(',', pos);
  if (comma != std::string_view::npos) return std::nullopt;
  std::size_t end = answer.size();
  while (end > pos && answer[end - 1] == ' ') --end;
  return Text(answer.substr(pos, end - pos));
}

// A number answer: one number and blanks around it, made single precision.
std::optional<number> ConvertNumberAnswer(std::string_view answer) {
  const NumberReading reading = ReadNumber(answer);
  std::size_t pos = reading.end;
  while (pos < answer.size() && IsAnswerBlank(answer[pos])) ++pos;
  if (pos != answer.size()) return std::nullopt;
  return StoreNumber(reading.value);
}

}  // namespace

Text InputText(std::string_view prompt) {
  for (;;) {
    const Text answer = ReadAnswer(prompt);
    if (const auto text = ConvertTextAnswer(answer)) return *text;
    RefuseAnswer();
  }
}

number InputNumber(std::string_view prompt) {
  for (;;) {
    const Text answer = ReadAnswer(prompt);
    try {
      if (const auto value = ConvertNumberAnswer(answer)) return *value;
      RefuseAnswer();
    } catch (const ProgramEnd& end) {
      // A number that cannot be read is refused with the error's message, not ended on.
      if (end.reason != EndReason::runtimeError) throw;
      RefuseAnswer(ErrorMessage(end.error));
    }
  }
}

}  // namespace services
