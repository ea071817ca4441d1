// Printing on a full text area: every line scrolls the 29 text rows. Run by hand:
//   cmake -S . -B build -DZOVAVERE_BENCHMARKS=ON && cmake --build build && build/bench/print_line_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/host.h"
#include "host/stream/stream_host.h"
#include "services/graphics.h"
#include "services/number_text.h"
#include "services/numbers.h"
#include "services/platform.h"
#include "services/program.h"
#include "services/screen.h"

namespace {

// A host that shows nothing and keeps nothing, so only the services are measured.
class NullHost final : public host::Host {
 public:
  bool openDisplay() override { return true; }
  void closeDisplay() override {}
  void present(const host::Picture&, bool) override {}
  std::int64_t now() override { return 0; }
  host::TimeOfDay timeOfDay() override { return {}; }
  void pumpEvents(host::EventSink&) override {}
  void waitUntil(std::int64_t, host::EventSink&) override {}
  void beep() override {}
  bool consoleRedirected() const override { return true; }
  void writeConsole(std::string_view) override {}
};

void PrintLineOnAFullTextArea(benchmark::State& state) {
  NullHost host;
  services::AttachPlatform(host);
  services::SetGraphicsMode(12);
  const std::string text(40, 'x');
  for (int i = 0; i < 29; ++i) services::PrintLine(text);
  for (auto _ : state) services::PrintLine(text);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PrintLineOnAFullTextArea);

// The v1.1 coder's progress line, "Line n difference = d", on a full text area.
void ProgressLineOnAFullTextArea(benchmark::State& state) {
  NullHost host;
  services::AttachPlatform(host);
  services::SetGraphicsMode(12);
  const std::string text(40, 'x');
  for (int i = 0; i < 29; ++i) services::PrintLine(text);
  services::CountedNumber line(1000000);
  const services::ProgressForm form("Line ", " difference = ");
  for (auto _ : state) {
    line.countOne();
    services::PrintProgressLine(form, line, services::number{57});
    if (line.value() >= 2000000) line = services::CountedNumber(1000000);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ProgressLineOnAFullTextArea);

// The same through the stream host, whose transcript goes to standard output: run with it sent
// to /dev/null. From 10^7 on the count's text changes once in ten lines and is longer.
void ProgressLineOnTheStreamHost(benchmark::State& state) {
  const std::unique_ptr<host::Host> stream = host::MakeStreamHost();
  services::AttachPlatform(*stream);
  services::SetGraphicsMode(12);
  const services::number first = static_cast<services::number>(state.range(0));
  services::CountedNumber line(first);
  const services::ProgressForm form("Line ", " difference = ");
  services::number difference = 1;
  for (auto _ : state) {
    line.countOne();
    services::PrintProgressLine(form, line, difference);
    difference = difference < 126 ? difference + 1 : 1;
    if (line.value() >= first + 1000000) line = services::CountedNumber(first);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ProgressLineOnTheStreamHost)->Arg(1000)->Arg(12000000);

}  // namespace

BENCHMARK_MAIN();
