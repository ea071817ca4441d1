// Feeds the file-name rules arbitrary names. Every name is sorted as the rules say (empty,
// device, refused, drive, or a host path that is the name with '\' turned into '/'). And the
// name, taken as the extension line of a .c11 file decoded on the test host, must not lead
// the output anywhere but beside the input: the first byte chooses whether the input is in
// the work directory or in a directory below it, and directories named "in." wait beside it
// for a name such as "in./../x" to slip through.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/codepage437.h"
#include "coding/operations.h"
#include "fuzz/support.h"
#include "services/file_names.h"

namespace {

using services::file_names::NameKind;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool Separator(char c) { return c == '/' || c == '\\'; }

// The host form of a name: every code as its UTF-8 character, '\' as '/'.
std::string HostForm(std::string_view name) {
  std::string path;
  for (const char c : name) {
    if (c == '\\') {
      path += '/';
    } else {
      base::AppendUtf8OfCode(path, static_cast<std::uint8_t>(c));
    }
  }
  return path;
}

// The rules: a device name (KYBD: and the others) before anything else; no control
// character, none of " + , ; < = > [ ] | * ? and no colon but one after a drive letter at the
// start; every part of the path "." or ".." or one that neither begins with a dot nor holds
// two dots in a row; in the host form, at most 255 bytes a part and 4095 in all.
NameKind KindByRules(std::string_view name) {
  if (name.empty()) return NameKind::empty;
  if (name.size() >= 5 && name[4] == ':') {
    for (const std::string_view device : {"KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3"}) {
      if (Upper(name[0]) == device[0] && Upper(name[1]) == device[1] && Upper(name[2]) == device[2] &&
          Upper(name[3]) == device[3]) {
        return NameKind::device;
      }
    }
  }
  if (name.size() > 4095) return NameKind::refused;
  const bool drive = name.size() >= 2 && ((name[0] | 32) >= 'a' && (name[0] | 32) <= 'z') && name[1] == ':';
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 32 || std::string_view("\"+,;<=>[]|*?").find(static_cast<char>(c)) != std::string_view::npos) {
      return NameKind::refused;
    }
    if (c == ':' && !(drive && i == 1)) return NameKind::refused;
  }
  std::string_view rest = drive ? name.substr(2) : name;
  for (;;) {
    const auto separator = std::find_if(rest.begin(), rest.end(), Separator);
    const std::string_view part = rest.substr(0, static_cast<std::size_t>(separator - rest.begin()));
    const bool dotParts = part == "." || part == "..";
    if (!dotParts && (part.starts_with('.') || part.find("..") != std::string_view::npos)) return NameKind::refused;
    if (separator == rest.end()) break;
    rest.remove_prefix(part.size() + 1);
  }
  if (drive) return NameKind::drive;
  const std::string host = HostForm(name);
  if (host.size() > 4095) return NameKind::refused;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '/') {
      if (i - start > 255) return NameKind::refused;
      start = i + 1;
    }
  }
  return NameKind::hostPath;
}

void CheckKind(std::string_view name) {
  const services::file_names::MappedName mapped = services::file_names::MapFileName(name);
  const NameKind expected = KindByRules(name);
  if (mapped.kind != expected) {
    fuzz::Fail("sorted as kind " + std::to_string(static_cast<int>(mapped.kind)) + ", the rules give " +
                   std::to_string(static_cast<int>(expected)),
               name);
  }
  if (mapped.kind == NameKind::hostPath) {
    if (mapped.path != HostForm(name)) fuzz::Fail("host path \"" + fuzz::Escaped(mapped.path) + "\"", name);
  }
}

bool AllowedStatus(int status) {
  for (const int allowed : {0, 5, 6, 13, 55, 62, 64, 75}) {
    if (status == allowed) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool below = (data[0] & 1) != 0;
  const std::string_view name(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckKind(name);

  const fuzz::Sandbox sandbox;
  namespace fs = std::filesystem;
  fs::create_directories("d/in.");
  fs::create_directory("in.");
  const std::string directory = below ? "d/" : "";
  const std::string input = directory + "in.c11";
  const std::string content = std::string(name) + "\r\n 0\r\n\r\n";
  fuzz::WriteBytes(input, content);
  const std::vector<std::string> before = fuzz::Sandbox::Listing();

  const int status = fuzz::RunOperation(coding::DecodeV11, input + "\rk");
  if (!AllowedStatus(status)) fuzz::Fail("decoding ends with status " + std::to_string(status), name);
  if (fuzz::ReadBytes(input) != content) fuzz::Fail("the input file changed", name);
  for (const std::string& path : fuzz::Sandbox::Listing()) {
    if (std::binary_search(before.begin(), before.end(), path)) continue;
    const std::string beside = "work/" + directory + "in";
    const bool besideTheInput = path.starts_with(beside) && path.find('/', beside.size()) == std::string::npos;
    if (!besideTheInput) fuzz::Fail("the extension line led the output to " + path, name);
  }
  return 0;
}
