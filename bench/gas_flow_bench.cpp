// Speed of the flow calculation: one section, and the whole report (what one redraw computes,
// plus the text) for growing numbers of graph points.
#include <benchmark/benchmark.h>

#include "app/gas_flow.h"
#include "app/nozzle_params.h"
#include "app/report.h"
#include "app/startup.h"

namespace {

void DefaultSet() {
  StartModules();
  SetDefaultParams();
}

void BM_SectionState(benchmark::State& state) {
  DefaultSet();
  float d = 0, t = 0, v = 0;
  float p = 100000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SectionState(p, d, t, v));
    benchmark::DoNotOptimize(d);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SectionState);

void BM_Report(benchmark::State& state) {
  DefaultSet();
  Nozzle.GraphPoints = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    Report report = BuildReport();
    if (!report.ok) state.SkipWithError("the set cannot be evaluated");
    benchmark::DoNotOptimize(report.text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Report)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
