// Memory over a long random session (the soak test's, with its saves, loads, exports and
// printing to PDF in a scratch directory and no printer server), in a process of its own for
// each size: resident size right after the first redraw, after a quarter of the events and
// after all of them. The window keeps its start size (the soak's resizes become mouse moves),
// since a larger window rightly holds a larger framebuffer. The target: from a quarter of the
// events on, when every kind of buffer has met its largest size, the resident size grows by at
// most 4 MB; the run is marked as an error above it.
//
//   build/release/soak_memory_bench --benchmark_filter=/20000
//   build/release/soak_memory_bench --benchmark_filter=/100000
#include <benchmark/benchmark.h>

#include <cstdint>

#include "support/random_session.h"

namespace {

constexpr double kMaxGrowthMb = 4.0;

void SoakResidentSize(benchmark::State& state) {
  const auto events = static_cast<std::size_t>(state.range(0));
  RandomSession session = SessionFromSeed(20261220, events);
  for (ScriptEvent& ev : session.events)
    if (ev.kind == ScriptEventKind::kResize) {
      ev.kind = ScriptEventKind::kMove;
      ev.x %= session.width;
      ev.y %= session.height;
    }
  SessionOutcome outcome;
  for (auto _ : state) outcome = RunSession(session);
  const double first = outcome.residentAfterFirstRedrawKb / 1024.0;
  const double quarter = outcome.residentAtQuarterKb / 1024.0;
  const double last = outcome.residentAtEndKb / 1024.0;
  state.counters["events"] = static_cast<double>(outcome.eventsDelivered);
  state.counters["first_redraw_MB"] = first;
  state.counters["quarter_MB"] = quarter;
  state.counters["after_soak_MB"] = last;
  state.counters["growth_MB"] = last - first;
  if (last - quarter > kMaxGrowthMb)
    state.SkipWithError("resident size grew by more than 4 MB after a quarter of the events");
}
BENCHMARK(SoakResidentSize)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
