// Finding and loading a host module. The modules lie beside the executable in the build tree
// and in the program's own library folder once installed (ZOVAVERE_MODULE_FOLDER, relative to
// the executable's folder); the executable's folder is the one /proc/self/exe names, never the
// current directory nor anything of the environment, which another user could have set.
#include "host/host_modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "generated/version.h"

#ifndef ZOVAVERE_MODULE_FOLDER
#error "ZOVAVERE_MODULE_FOLDER (the modules' folder relative to the executable's) is set by the build"
#endif

namespace host {
namespace {

const char* FileNameOf(HostModule module) {
  return module == HostModule::window ? "zovavere-coder-window.so" : "zovavere-coder-terminal.so";
}

// The folder of the running executable, or nothing (with why in `error`).
std::optional<std::string> ProgramFolder(std::string& error) {
  std::array<char, PATH_MAX> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    error = std::string("/proc/self/exe: ") + (length < 0 ? std::strerror(errno) : "the path is too long");
    return std::nullopt;
  }
  const std::string_view executable(path.data(), static_cast<std::size_t>(length));
  return std::string(executable.substr(0, executable.rfind('/')));
}

bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// Opens the module's file and checks that it is a module of this build.
const ModuleTable* Load(const std::string& path, HostModule module, std::string& error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // The loader names the file that failed: the module's, or a library it needs.
    const char* why = dlerror();
    const std::string_view reason = why != nullptr ? why : "cannot be loaded";
    error = reason.starts_with(path) ? std::string(reason) : path + ": " + std::string(reason);
    return nullptr;
  }
  const auto* table = static_cast<const ModuleTable*>(dlsym(handle, ZOVAVERE_HOST_MODULE_TABLE));
  if (table == nullptr) {
    error = path + ": not a host module of this program";
  } else if (table->interface != kModuleInterface || table->version == nullptr ||
             std::strcmp(table->version, version::kNumber) != 0) {
    error = path + ": a module of another build of the program (" +
            (table->version != nullptr ? table->version : "no version") + ", not " + version::kNumber + ")";
  } else if (table->name == nullptr || std::strcmp(table->name, NameOf(module)) != 0) {
    error = path + ": the module of another host (" + (table->name != nullptr ? table->name : "none") + ")";
  } else {
    return table;
  }
  dlclose(handle);
  return nullptr;
}

}  // namespace

const char* NameOf(HostModule module) { return module == HostModule::window ? "window" : "terminal"; }

const ModuleTable* LoadHostModule(HostModule module, std::string& error) {
  static const ModuleTable* loaded[2] = {};
  const ModuleTable*& table = loaded[module == HostModule::window ? 0 : 1];
  if (table != nullptr) return table;
  const std::optional<std::string> folder = ProgramFolder(error);
  if (!folder) return nullptr;
  const std::string name = FileNameOf(module);
  const std::string beside = *folder + "/" + name;
  const std::string installed = *folder + "/" ZOVAVERE_MODULE_FOLDER "/" + name;
  if (Exists(beside)) {
    table = Load(beside, module, error);
  } else if (Exists(installed)) {
    table = Load(installed, module, error);
  } else {
    error = installed + ": " + std::strerror(ENOENT);
  }
  return table;
}

std::optional<std::string> WhyCannotRun(const ModuleTable& module) {
  std::array<char, 256> reason{};
  if (!module.cannotRun(reason.data(), reason.size())) return std::nullopt;
  return std::string(reason.data());
}

std::unique_ptr<Host> MakeHost(const ModuleTable& module) { return std::unique_ptr<Host>(module.make()); }

}  // namespace host
