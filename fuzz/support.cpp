// What the fuzz targets share.
#include "fuzz/support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz {

const char* currentInput = nullptr;

std::string Escaped(std::string_view bytes) {
  constexpr std::size_t kShown = 300;
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < kShown; ++i) {
    // Going through unsigned char keeps a byte such as 0xFF from being sign-extended, so it is
    // shown as \xff.
    const auto c = static_cast<unsigned char>(bytes[i]);
    // The quote and the backslash are escaped as well, so text printed between quotes can be read
    // back without ambiguity.
    if (c >= 32 && c < 127 && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    }
  }
  if (bytes.size() > kShown) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

void Fail(const std::string& reason, std::string_view input) {
  std::fprintf(stderr, "\nCHECK FAILED: %s\n", reason.c_str());
  if (!input.empty()) std::fprintf(stderr, "input: \"%s\"\n", Escaped(input).c_str());
  if (currentInput != nullptr) std::fprintf(stderr, "replayed file: %s\n", currentInput);
  // abort runs no atexit handlers, so after a failed check the sandbox directory stays on disk.
  std::fflush(stderr);
  std::abort();
}

namespace {

// Empty until the first Sandbox makes the directory; later ones in the same process use it again.
std::string root;
std::filesystem::path startDirectory;

std::string WorkDirectory() { return root + "/work"; }

}  // namespace

Sandbox::Sandbox() {
  namespace fs = std::filesystem;
  startDirectory = fs::current_path();
  if (root.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zovavere-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) Fail("cannot make the sandbox directory");
    root = pattern;
    std::atexit([] {
      std::error_code ignored;
      // Leaves the tree before it is removed, since the process may still be inside it.
      fs::current_path("/", ignored);
      fs::remove_all(root, ignored);
    });
  }
  std::error_code error;
  fs::current_path(root, error);
  for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path(), error);
  fs::create_directory(WorkDirectory(), error);
  // Each call resets error, so the check below judges this step alone; it also fails when there is
  // no work directory to enter.
  fs::current_path(WorkDirectory(), error);
  if (error) Fail("cannot enter the work directory: " + error.message());
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  std::filesystem::current_path(startDirectory, ignored);
}


std::vector<std::string> Sandbox::Listing() {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string path = fs::relative(entry.path(), root).string();
    // is_directory follows symbolic links, so a link to a directory is excluded here and listed
    // without the slash.
    if (entry.is_directory() && !entry.is_symlink()) path += '/';
    paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  if (!testing_support::WriteBytes(path, bytes)) Fail("cannot write " + path);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

int RunOperation(void (*operation)(), std::string_view keys, std::optional<std::uint32_t> state) {
  host::TestHost host;
  host.redirected = true;  // no "Hit any key" prompt after an error
  // Each byte becomes a character code with scan code 0, so keys that have only a scan code cannot
  // be typed this way.
  for (const char c : keys) host.typeKey(host::Key{static_cast<std::uint8_t>(c), 0});
  return testing_support::RunOperationOnTestHost(host, operation, state);
}

}  // namespace fuzz
