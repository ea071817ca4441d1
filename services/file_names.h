// The name rules of the file service on this host: which typed names are refused, which name a
// device or a drive, how a name becomes a host path, and when two names lead to one file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Sorts a typed name and maps it to its host path. The name rules apply to the typed codes;
// the host path holds the UTF-8 character of each code (code page 437), and the host's byte
// limits (255 a part, 4095 in all) apply to that form. Letter case is kept; a relative name
// stays relative to the current directory.
MappedName MapFileName(std::string_view name);

// Which file a host path leads to: the device and inode when it exists; and the absolute path
// with "." and ".." resolved and symbolic links followed as far as they exist, for a file that
// does not exist and for every open file (two existing files are told apart by device and
// inode alone).
struct FileIdentity {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::string canonicalPath;
};

FileIdentity IdentityOf(const std::string& path);
// The identity of a file already open under the descriptor, reached by the path, with the
// device and inode its status gave.
FileIdentity IdentityOfOpen(int descriptor, std::uint64_t device, std::uint64_t inode, const std::string& path);

// Two names are the same file when both exist and share device and inode, or else when their
// canonical paths are equal.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace services::file_names
