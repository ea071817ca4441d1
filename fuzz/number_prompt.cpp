// Types arbitrary keys at a number prompt on the test host (InputNumber with its line editor)
// and checks the answers, the refusals, the beeps, the transcript and the number returned
// against a model of the editor's keys and of the number answer's conversion. A byte is a key
// with that character code; a 0 byte makes the byte after it a key without one (its scan code).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codepage437.h"
#include "base/scan_codes.h"
#include "fuzz/number_model.h"
#include "fuzz/support.h"
#include "services/graphics.h"
#include "services/input.h"
#include "services/runtime_error.h"

namespace {

using host::Key;
namespace scan = host::scan;

constexpr std::string_view kPrompt = "Enter number";

bool IsWordCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// One answer as the editor's table says it is typed.
struct EditorModel {
  std::string answer;
  std::size_t position = 0;
  bool insert = false;
  int beeps = 0;

  bool type(char c) {
    if (!insert && position < answer.size()) {
      answer[position++] = c;
      return true;
    }
    if (answer.size() >= 255) {
      ++beeps;
      return false;
    }
    answer.insert(position++, 1, c);
    return true;
  }
  void wordLeft() {
    while (position > 0 && !IsWordCharacter(answer[position - 1])) --position;
    while (position > 0 && IsWordCharacter(answer[position - 1])) --position;
  }
  void wordRight() {
    while (position < answer.size() && IsWordCharacter(answer[position])) ++position;
    while (position < answer.size() && !IsWordCharacter(answer[position])) ++position;
  }

  enum class Outcome { editing, entered, broken };

  Outcome key(Key key) {
    if (key.code != 0) {
      const std::uint8_t c = key.code;
      const bool typed = c >= 32 || c == 1 || c == 4 || c == 15 || c == 16 || c == 17 || c == 19 || (c >= 22 && c <= 26);
      if (typed) {
        type(static_cast<char>(c));
        return Outcome::editing;
      }
      switch (c) {
        case 13: return Outcome::entered;
        case 3: return Outcome::broken;
        case 8:  // Backspace: the character to the left, or at the first position the one there
          if (position > 0) {
            answer.erase(--position, 1);
          } else if (!answer.empty()) {
            answer.erase(0, 1);
          }
          break;
        case 11: position = 0; break;
        case 14: position = answer.size(); break;
        case 2: wordLeft(); break;
        case 6: wordRight(); break;
        case 5: answer.erase(position); break;
        case 27: case 21: answer.clear(); position = 0; break;
        case 18: insert = !insert; break;
        case 9:  // blanks up to the next multiple of 8
          do {
            if (!type(' ')) break;
          } while (position % 8 != 0);
          break;
        case 7: case 12: ++beeps; break;
        default: break;  // Ctrl+J, Ctrl+T (the function-key line only) and 28-31
      }
      return Outcome::editing;
    }
    switch (key.scan) {
      case scan::kHome: position = 0; break;
      case scan::kEnd: position = answer.size(); break;
      case scan::kLeft: if (position > 0) --position; break;
      case scan::kRight:
        if (position < answer.size()) {
          ++position;
        } else {
          type(' ');
        }
        break;
      case scan::kDelete: if (position < answer.size()) answer.erase(position, 1); break;
      case scan::kInsert: insert = !insert; break;
      case scan::kCtrlLeft: wordLeft(); break;
      case scan::kCtrlRight: wordRight(); break;
      case scan::kCtrlEnd: answer.erase(position); break;
      case scan::kUp: case scan::kDown: case scan::kPageUp: case scan::kPageDown: case scan::kShiftTab:
      case scan::kCtrlHome: case scan::kCtrlPageDown:
        ++beeps;
        break;
      default:
        // Alt with a letter (the scan codes of the letter rows) or a digit; Alt with - and =
        // (130, 131) beep alike.
        if ((key.scan >= 16 && key.scan <= 25) || (key.scan >= 30 && key.scan <= 38) ||
            (key.scan >= 44 && key.scan <= 50) || (key.scan >= 120 && key.scan <= 131)) {
          ++beeps;
        }
        break;
    }
    return Outcome::editing;
  }
};

// What the prompt should do with the keys.
struct Expected {
  std::optional<float> value;  // none: the keys ran out or Ctrl+C came first (a break)
  std::string transcript;
  int beeps = 0;
};

Expected Model(const std::vector<Key>& keys) {
  Expected expected;
  std::size_t next = 0;
  for (;;) {
    EditorModel editor;
    EditorModel::Outcome outcome = EditorModel::Outcome::broken;
    while (next < keys.size()) {
      outcome = editor.key(keys[next++]);
      if (outcome != EditorModel::Outcome::editing) break;
      outcome = EditorModel::Outcome::broken;
    }
    expected.beeps += editor.beeps;
    expected.transcript += std::string(kPrompt) + "? " + base::Utf8OfCodes(editor.answer);
    if (outcome == EditorModel::Outcome::broken) {
      expected.transcript += "*Break*";
      return expected;
    }
    expected.transcript += "\n";
    // The conversion: one number, blanks after it, then single precision.
    const fuzz::ModelNumber reading = fuzz::ModelReadNumber(editor.answer);
    int error = reading.error;
    bool accepted = false;
    float value = 0;
    if (error == 0) {
      std::size_t pos = reading.end;
      while (pos < editor.answer.size() && (editor.answer[pos] == ' ' || editor.answer[pos] == '\t' || editor.answer[pos] == '\n')) ++pos;
      if (pos == editor.answer.size()) {
        value = static_cast<float>(reading.value);
        if (std::isinf(value)) {
          error = 6;
        } else {
          accepted = true;
        }
      }
    }
    if (accepted) {
      expected.value = value;
      return expected;
    }
    if (error == 6) expected.transcript += "\nOverflow";
    if (error == 13) expected.transcript += "\nType mismatch";
    expected.transcript += "\nRedo from start\n";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0) {
      keys.push_back({data[i], 0});
    } else if (i + 1 < size) {
      keys.push_back({0, data[++i]});
    }
  }
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Expected expected = Model(keys);

  host::TestHost host;
  host.redirected = true;
  for (const Key key : keys) host.typeKey(key);
  std::optional<float> value;
  const int status = testing_support::RunOnTestHost(host, [&] {
    services::SetGraphicsMode(12);
    value = services::InputNumber(kPrompt);
  });
  if (status != 0) fuzz::Fail("the prompt ended with status " + std::to_string(status), input);
  if (value.has_value() != expected.value.has_value()) {
    fuzz::Fail(value ? "a number came back after a break" : "no number came back where the rules accept one", input);
  }
  if (value && !(*value == *expected.value)) {
    fuzz::Fail("the number is " + std::to_string(*value) + ", the rules give " + std::to_string(*expected.value), input);
  }
  if (host.transcript != expected.transcript) {
    fuzz::Fail("transcript \"" + fuzz::Escaped(host.transcript) + "\", the rules give \"" +
                   fuzz::Escaped(expected.transcript) + "\"",
               input);
  }
  if (host.beeps != expected.beeps) {
    fuzz::Fail(std::to_string(host.beeps) + " beeps, the rules give " + std::to_string(expected.beeps), input);
  }
  return 0;
}
