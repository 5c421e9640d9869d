// The pathological inputs at N and 4N through pennaro-convert (build it in Release): time per
// conversion, peak memory and bytes per input byte. Linear cases take about four times as long
// at 4N; much more than five times means super-linear behaviour.
//   pennaro_pathological_bench [--benchmark_filter=CASE]
#include <benchmark/benchmark.h>

#include <string>

#include "PathologicalCases.h"

namespace {

using namespace pennaro::pathological;

void Convert(benchmark::State& state, const PathologicalCase* c, std::int64_t factor) {
  const std::int64_t n = c->n * factor;
  ConvertRun run;
  for (auto _ : state) {
    run = RunConvert(PENNARO_CONVERT_EXE, *c, n);
    if (run.exitCode != 0) {
      state.SkipWithError(("the conversion failed: " + run.errorText).c_str());
      return;
    }
    state.SetIterationTime(run.seconds);
  }
  state.counters["peak_MB"] = static_cast<double>(run.peakRssBytes) / (1024.0 * 1024.0);
  state.counters["bytes_per_input_byte"] =
      static_cast<double>(run.peakRssBytes) / static_cast<double>(run.inputBytes);
  state.counters["html_per_input_byte"] =
      static_cast<double>(run.outputBytes) / static_cast<double>(run.inputBytes);
  state.counters["n"] = static_cast<double>(n);
}

const bool kRegistered = [] {
  for (const PathologicalCase& c : PathologicalCases()) {
    for (const std::int64_t factor : {1, 4}) {
      const std::string name = std::string(c.name) + (factor == 1 ? "/N" : "/4N");
      benchmark::RegisterBenchmark(name.c_str(), Convert, &c, factor)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
