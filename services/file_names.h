// The name rules of the file service on this host: which typed names are refused, which name a
// device or a drive, how a name becomes a host path, and when two names lead to one file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace services::file_names {

// What a typed name is on this host.
enum class NameKind {
  empty,      // error 52
  device,     // KYBD:, SCRN:, CONS:, COM1:, COM2:, LPT1:-LPT3: (error 68 once the number is checked)
  refused,    // error 64
  drive,      // a letter and a colon at the start: this host has no drives (error 76)
  hostPath,   // a name the host can be asked for
};

struct MappedName {
  NameKind kind = NameKind::refused;
  std::string path;  // for hostPath: the name in UTF-8, with every '\' turned into '/'
};

// Which rules a name is read by: `typed` for a name typed at an operation's prompt (the
// program's own rules below); `given` for a name given on the command line, which is the file
// system's name as it is: no character is refused, a backslash is no separator, there are no
// drives or devices, and the codes below 32 and 127 stand for those bytes, not for their
// glyphs. Typed until changed.
enum class NameRules { typed, given };
void UseNameRules(NameRules rules);

// The name given on the command line that the program works on, character by character: the
// codes the operations see (one for each character, '?' for one that code page 437 does not
// have or only shows as the picture of a control code, and for each byte that is no UTF-8)
// and the bytes of each character. Under the given rules, a name whose codes begin with these
// takes their bytes for them: the name itself and the outputs named from it reach the file
// system with the name's own bytes.
struct GivenName {
  std::string codes;
  std::vector<std::string> characters;  // the bytes of each code's character
};
void UseGivenName(GivenName name);

// Sorts a typed name and maps it to its host path. The name rules apply to the typed codes;
// the host path holds the UTF-8 character of each code (code page 437), and the host's byte
// limits (255 a part, 4095 in all) apply to that form. Letter case is kept; a relative name
// stays relative to the current directory.
MappedName MapFileName(std::string_view name);

// Which file a host path leads to: the device and inode when it exists, and always the
// absolute path with "." and ".." resolved and symbolic links followed as far as they exist.
struct FileIdentity {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::string canonicalPath;
};

FileIdentity IdentityOf(const std::string& path);

// While on, the folder last resolved is kept and not asked of the host again: a batch call,
// whose names mostly share one folder, resolves it once. Off (as at the start), every name is
// resolved whole.
void RememberResolvedFolder(bool on);
// The identity of a file already open under the descriptor, reached by the path, with the
// device and inode its status gave.
FileIdentity IdentityOfOpen(int descriptor, std::uint64_t device, std::uint64_t inode, const std::string& path);

// Two names are the same file when both exist and share device and inode, or else when their
// canonical paths are equal.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace services::file_names
