// Memory over a long random session (the soak test's, with its saves, loads, exports and
// printing to PDF in a scratch directory and no printer server): the resident size right after
// the first redraw against the size when the program has ended, both with the heap trimmed, for
// each run of the program (a run the menus end is followed by the next until every event has
// been delivered). The window keeps its start size (the soak's resizes become mouse moves),
// since a larger window rightly holds a larger framebuffer. The target: no run grows by more
// than 4 MB; the benchmark is marked as an error above it.
//
//   build/release/soak_memory_bench --benchmark_filter=/20000
//   build/release/soak_memory_bench --benchmark_filter=/100000
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "support/random_session.h"

namespace {

constexpr double kMaxGrowthMb = 4.0;

// The soak's sessions at a fixed window size; a session the menus end is followed by the next.
RandomSession FixedSizeSession(std::uint64_t seed, std::size_t events) {
  RandomSession session = SessionFromSeed(seed, events);
  for (ScriptEvent& ev : session.events)
    if (ev.kind == ScriptEventKind::kResize) {
      ev.kind = ScriptEventKind::kMove;
      ev.x %= session.width;
      ev.y %= session.height;
    }
  return session;
}

void SoakResidentSize(benchmark::State& state) {
  const auto events = static_cast<std::size_t>(state.range(0));
  double first = 0, last = 0, growth = 0;
  std::size_t delivered = 0;
  int runs = 0;
  for (auto _ : state) {
    delivered = 0;
    growth = 0;
    for (runs = 0; delivered < events; ++runs) {
      const SessionOutcome o = RunSession(FixedSizeSession(20261220 + runs, events - delivered));
      const double start = o.residentAfterFirstRedrawKb / 1024.0;
      last = o.residentAtEndKb / 1024.0;
      if (runs == 0) first = start;
      growth = std::max(growth, last - start);
      delivered += o.eventsDelivered > 0 ? o.eventsDelivered : 1;
    }
  }
  state.counters["events"] = static_cast<double>(delivered);
  state.counters["runs"] = runs;
  state.counters["first_redraw_MB"] = first;
  state.counters["after_soak_MB"] = last;
  state.counters["largest_growth_MB"] = growth;
  if (growth > kMaxGrowthMb) {
    static std::string message;
    message = "a run grew by " + std::to_string(growth) + " MB";
    state.SkipWithError(message.c_str());
  }
}
BENCHMARK(SoakResidentSize)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
