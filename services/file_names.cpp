// The name rules of the file service on this host.
#include "services/file_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "base/codepage437.h"
#include "base/limits.h"

namespace services::file_names {
namespace {

constexpr auto kMaxPathLength = static_cast<std::size_t>(limits::kMaxPathLength);
constexpr auto kMaxPartLength = static_cast<std::size_t>(limits::kMaxNamePartLength);
constexpr std::string_view kRefusedCharacters = "\"+,;<=>[]|*?";
constexpr std::array<std::string_view, 8> kDevices = {"KYBD", "SCRN", "CONS", "COM1",
                                                      "COM2", "LPT1", "LPT2", "LPT3"};

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool NamesDevice(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return false;
  for (const std::string_view device : kDevices) {
    bool same = true;
    for (std::size_t i = 0; i < 4; ++i) same = same && Upper(name[i]) == device[i];
    if (same) return true;
  }
  return false;
}

// "." and ".." are the current and the parent directory; any other part beginning with a dot,
// and any part with two dots in a row, is refused.
bool PartAllowed(std::string_view part) {
  if (part == "." || part == "..") return true;
  if (!part.empty() && part.front() == '.') return false;
  return part.find("..") == std::string_view::npos;
}

bool PartsAllowed(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (!PartAllowed(path.substr(start, i - start))) return false;
      start = i + 1;
    }
  }
  return true;
}

// The file system's form of a typed name: every code as its UTF-8 character, '\\' as '/'.
std::string HostPathOf(std::string_view name) {
  std::string path;
  path.reserve(name.size());
  for (const char c : name) {
    if (c == '\\') {
      path += '/';
    } else {
      base::AppendUtf8OfCode(path, static_cast<std::uint8_t>(c));
    }
  }
  return path;
}

// The host's byte limits, on the UTF-8 form.
bool WithinHostLimits(std::string_view path) {
  if (path.size() > kMaxPathLength) return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (i - start > kMaxPartLength) return false;
      start = i + 1;
    }
  }
  return true;
}

// The path of what is open under the descriptor, as the host names it (its link in
// /proc/self/fd); empty where the host cannot say, or for a file that is gone.
std::string PathOfDescriptor(int descriptor) {
  char named[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = readlink(link.c_str(), named, sizeof named);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof named || named[0] != '/') return {};
  const std::string_view known(named, static_cast<std::size_t>(length));
  return known.ends_with(" (deleted)") ? std::string() : std::string(known);
}

// The path with its symbolic links followed, or empty when it leads nowhere. Where the host
// can name an open file, it is asked once for the whole path, not part by part.
std::string Resolved(const std::string& path) {
#if defined(O_PATH)
  if (const int descriptor = ::open(path.c_str(), O_PATH | O_CLOEXEC); descriptor >= 0) {
    std::string named = PathOfDescriptor(descriptor);
    ::close(descriptor);
    if (!named.empty()) return named;
  }
#endif
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// The folder last resolved, while a call keeps it.
struct RememberedFolder {
  bool on = false;
  std::string folder;  // as the names gave it
  std::string resolved;
};
RememberedFolder rememberedFolder;

std::string ResolvedFolder(const std::string& folder) {
  RememberedFolder& last = rememberedFolder;
  if (last.on && !last.resolved.empty() && last.folder == folder) return last.resolved;
  std::string resolved = Resolved(folder);
  if (last.on) {
    last.folder = folder;
    last.resolved = resolved;
  }
  return resolved;
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return (slash == 0 || slash == std::string::npos) ? std::string("/") : path.substr(0, slash);
}

// The absolute path with symbolic links followed for the part of it that exists, and "." and
// ".." resolved by name beyond that. A path the host has just found missing, or found to be
// no symbolic link, is not resolved whole: its folder is, and the name added. The path is opened as given, relative to the current directory, whose name the
// host gives with the file's: the current directory is looked up by name only where the host
// cannot name open files.
std::string CanonicalPath(const std::string& path, bool missing = false, bool link = true) {
  if (!missing && link && !path.empty()) {
    if (std::string whole = Resolved(path); !whole.empty()) return whole;
  }
  // The usual missing file, an output about to be created: its directory exists.
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!name.empty() && name != "." && name != "..") {
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (const std::string directory = ResolvedFolder(folder); !directory.empty()) {
      return directory == "/" ? directory + name : directory + "/" + name;
    }
  }

  std::string absolute = path;
  if (absolute.empty() || absolute.front() != '/') {
    char directory[PATH_MAX];
    if (getcwd(directory, sizeof directory) == nullptr) return path;
    absolute = std::string(directory) + "/" + path;
  }
  std::string result = "/";
  bool existing = true;
  std::size_t start = 1;
  for (std::size_t i = 1; i <= absolute.size(); ++i) {
    if (i < absolute.size() && absolute[i] != '/') continue;
    const std::string part = absolute.substr(start, i - start);
    start = i + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      result = ParentOf(result);
      continue;
    }
    std::string next = result == "/" ? "/" + part : result + "/" + part;
    if (existing) {
      if (std::string resolved = Resolved(next); !resolved.empty()) {
        next = resolved;
      } else {
        existing = false;
      }
    }
    result = next;
  }
  return result;
}

NameRules nameRules = NameRules::typed;
GivenName givenName;

// A given name's host path: the given name's own bytes for as many codes as it begins with,
// then each code's byte, as its UTF-8 character above 31 (but 127).
MappedName MapGivenName(std::string_view name) {
  std::string path;
  path.reserve(name.size());
  std::size_t same = 0;
  while (same < name.size() && same < givenName.codes.size() && name[same] == givenName.codes[same]) {
    path += givenName.characters[same];
    ++same;
  }
  for (const char c : name.substr(same)) {
    const auto code = static_cast<std::uint8_t>(c);
    if (code < 32 || code == 127) {
      path += c;
    } else {
      base::AppendUtf8OfCode(path, code);
    }
  }
  return {NameKind::hostPath, std::move(path)};
}

}  // namespace

void UseNameRules(NameRules rules) { nameRules = rules; }

void UseGivenName(GivenName name) { givenName = std::move(name); }

MappedName MapFileName(std::string_view name) {
  if (name.empty()) return {NameKind::empty, {}};
  if (nameRules == NameRules::given) return MapGivenName(name);
  if (NamesDevice(name)) return {NameKind::device, {}};
  if (name.size() > kMaxPathLength) return {NameKind::refused, {}};  // never fits once encoded

  const bool drive = name.size() >= 2 && IsLetter(name[0]) && name[1] == ':';
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto code = static_cast<unsigned char>(name[i]);
    if (code < 32 || kRefusedCharacters.find(name[i]) != std::string_view::npos) return {NameKind::refused, {}};
    if (name[i] == ':' && !(drive && i == 1)) return {NameKind::refused, {}};
  }
  if (!PartsAllowed(drive ? name.substr(2) : name)) return {NameKind::refused, {}};
  if (drive) return {NameKind::drive, {}};

  std::string path = HostPathOf(name);
  if (!WithinHostLimits(path)) return {NameKind::refused, {}};
  return {NameKind::hostPath, std::move(path)};
}

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  struct stat status {};
  const bool found = lstat(path.c_str(), &status) == 0;
  const bool link = found && S_ISLNK(status.st_mode);
  if (found && (!link || stat(path.c_str(), &status) == 0)) {
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
  }
  identity.canonicalPath = CanonicalPath(path, !identity.exists, link);
  return identity;
}

void RememberResolvedFolder(bool on) { rememberedFolder = RememberedFolder{on, {}, {}}; }

FileIdentity IdentityOfOpen(int descriptor, std::uint64_t device, std::uint64_t inode, const std::string& path) {
  FileIdentity identity{true, device, inode, {}};
  identity.canonicalPath = PathOfDescriptor(descriptor);  // asked once, not part by part
  if (identity.canonicalPath.empty()) identity.canonicalPath = CanonicalPath(path);
  return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.canonicalPath == b.canonicalPath;
}

}  // namespace services::file_names
