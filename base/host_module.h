// A host kept in a shared object of its own (the window's and the terminal's, with the display
// and terminal libraries they need), loaded only by a run that chooses it. The module exports
// one table, the only symbol it shows; the program checks that the table is of its own build
// before it calls anything in it.
//
// Nothing but plain data, C strings and the Host contract's own objects crosses between the
// program and a module, and every call into a module is noexcept: the module may carry a C++
// runtime of its own, so no exception and no standard-library object is handed across.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/host.h"

namespace host {

// Changes with every change of the Host contract or of this table.
inline constexpr std::uint32_t kModuleInterface = 1;

struct ModuleTable {
  std::uint32_t interface;  // kModuleInterface of the module's build
  const char* version;      // the program version the module was built with
  const char* name;         // which host it holds: "window", "terminal"
  // Why the host cannot run here (no display server answers, the terminal cannot place the
  // cursor): the reason, as a NUL-terminated text written into `reason` (of `size` bytes,
  // shortened to fit), and true; false when it can run.
  bool (*cannotRun)(char* reason, std::size_t size) noexcept;
  // A new host, to be deleted through its virtual destructor; nullptr when it cannot be made.
  Host* (*make)() noexcept;
};

}  // namespace host

// The name of the table a module exports (with C linkage, so that dlsym finds it by name).
#define ZOVAVERE_HOST_MODULE_TABLE "zovavere_host_module"
