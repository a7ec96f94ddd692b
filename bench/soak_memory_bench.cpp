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
  double first = 0, quarter = 0, last = 0;
  std::size_t delivered = 0;
  for (auto _ : state) {
    delivered = 0;
    for (std::uint64_t run = 0; delivered < events; ++run) {
      const SessionOutcome o = RunSession(FixedSizeSession(20261220 + run, events - delivered));
      if (run == 0) first = o.residentAfterFirstRedrawKb / 1024.0;
      // The size after a quarter of all events: inside the first run when it got that far,
      // else at the end of the run that passed the mark.
      if (quarter == 0 && delivered + o.eventsDelivered >= events / 4)
        quarter = (run == 0 ? o.residentAtQuarterKb : o.residentAtEndKb) / 1024.0;
      last = o.residentAtEndKb / 1024.0;
      delivered += o.eventsDelivered > 0 ? o.eventsDelivered : 1;
    }
  }
  state.counters["events"] = static_cast<double>(delivered);
  state.counters["first_redraw_MB"] = first;
  state.counters["quarter_MB"] = quarter;
  state.counters["after_soak_MB"] = last;
  state.counters["growth_MB"] = last - first;
  if (last - quarter > kMaxGrowthMb)
    state.SkipWithError("resident size grew by more than 4 MB after a quarter of the events");
}
BENCHMARK(SoakResidentSize)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
