// Printing on a full text area with the picture shown in a real window: long output must not
// wait on the display. Needs a window system (DISPLAY). Run by hand:
//   cmake -S . -B build -DZOVAVERE_BENCHMARKS=ON && cmake --build build && build/window_print_bench
#include <benchmark/benchmark.h>

#include <string>

#include "host/host_modules.h"
#include "services/graphics.h"
#include "services/platform.h"
#include "services/program.h"
#include "services/screen.h"

namespace {

void PrintLineInAWindow(benchmark::State& state) {
  std::string error;
  const host::ModuleTable* module = host::LoadHostModule(host::HostModule::window, error);
  if (module == nullptr) {
    state.SkipWithError(("no window module: " + error).c_str());
    return;
  }
  const auto window = host::MakeHost(*module);
  if (window == nullptr || !window->openDisplay()) {
    state.SkipWithError("no window could be opened");
    return;
  }
  services::AttachPlatform(*window);
  services::SetGraphicsMode(12);
  const std::string text(40, 'x');
  for (int i = 0; i < 29; ++i) services::PrintLine(text);
  for (auto _ : state) services::PrintLine(text);
  state.SetItemsProcessed(state.iterations());
  window->closeDisplay();
}
BENCHMARK(PrintLineInAWindow)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
