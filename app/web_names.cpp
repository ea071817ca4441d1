// The page's question whether the program could open a file of a name, asked before the page
// adds a file: the file service's name rules, and what typing the name at a prompt allows.
#include <emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/codepage437.h"
#include "base/limits.h"
#include "services/file_names.h"

namespace {

// Why the program cannot open a file of a name, as zovavere_name_problem reports it.
enum class NameProblem : int {
  none = 0,
  folderPart = 1,      // "/" or "\\" in it, or "." or "..": the files are all in one folder
  notInCodePage = 2,   // a character the screen has no code for, so it cannot be typed
  tooLong = 3,         // longer than an answer or the file system's limits
  refusedCharacter = 4,
  blankAtEnd = 5,      // a typed answer loses its blanks at the start and the end
  dots = 6,           // a dot at the start, or two in a row
  deviceOrDrive = 7,
};

int Problem(NameProblem problem, std::size_t at = 0) { return static_cast<int>(problem) * 65536 + static_cast<int>(at); }

int NameProblemOf(std::string_view utf8) {
  if (utf8 == "." || utf8 == "..") return Problem(NameProblem::folderPart);
  std::string codes;
  for (std::size_t at = 0, place = 0; at < utf8.size(); ++place) {
    const auto character = base::DecodeUtf8Character(utf8.substr(at));
    if (!character) return Problem(NameProblem::notInCodePage, place);
    if (character->point == '/' || character->point == '\\') return Problem(NameProblem::folderPart, place);
    const auto code = base::CodeOfUnicode(character->point);
    if (!code) return Problem(NameProblem::notInCodePage, place);
    codes += static_cast<char>(*code);
    at += character->length;
  }
  if (codes.empty()) return Problem(NameProblem::folderPart);
  if (codes.size() > static_cast<std::size_t>(limits::kMaxAnswerLength)) return Problem(NameProblem::tooLong);
  if (codes.front() == ' ') return Problem(NameProblem::blankAtEnd, 0);
  if (codes.back() == ' ') return Problem(NameProblem::blankAtEnd, codes.size() - 1);
  const services::file_names::MappedName mapped = services::file_names::MapFileName(codes);
  if (mapped.kind == services::file_names::NameKind::hostPath) return Problem(NameProblem::none);
  if (mapped.kind != services::file_names::NameKind::refused) return Problem(NameProblem::deviceOrDrive);
  const std::size_t refused = codes.find_first_of("\"+,;<=>[]|*?:");
  if (refused != std::string::npos) return Problem(NameProblem::refusedCharacter, refused);
  for (std::size_t at = 0; at < codes.size(); ++at) {
    if (static_cast<unsigned char>(codes[at]) < 32) return Problem(NameProblem::refusedCharacter, at);
  }
  if (codes.front() == '.' || codes.find("..") != std::string::npos) return Problem(NameProblem::dots);
  return Problem(NameProblem::tooLong);  // within an answer, beyond the file system's limits
}

}  // namespace

extern "C" {

// Why a file of this name (UTF-8) could not be opened by the program: 0 when it can, else the
// reason (NameProblem) times 65536 plus the place of the character at fault, counted in
// characters.
EMSCRIPTEN_KEEPALIVE int zovavere_name_problem(const char* name) { return NameProblemOf(name); }

}  // extern "C"
