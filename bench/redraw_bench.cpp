// Speed of one full redraw of the nozzle picture on a full-HD screen: the contour, the three
// graphs (each sampling the flow GraphPoints times) and the results table, through the drawing
// store and the view onto the framebuffer. The default picture must redraw well within 2 ms;
// the cost must grow in proportion to GraphPoints, which beyond 2000 points spills the store
// into its files, and 100 000 points must still redraw in under 0.3 s.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/field_changes.h"
#include "app/nozzle_params.h"
#include "app/program_start.h"
#include "app/startup.h"
#include "device/device_table.h"
#include "device/framebuffer.h"
#include "device/window_graphics.h"
#include "drawing/drawing_store.h"
#include "view/redraw.h"

namespace {

// The program's state after start-up: a 1920 x 1080 client, the default set with graphPoints
// points per graph, the nozzle picture in its slot and the view fitted to it.
bool StartFittedPicture(std::int32_t graphPoints, benchmark::State& state) {
  StartModules();
  InstallWindowDevice();
  Screen.Resize(1920, 1080);
  RedrawChain.InitViewHook();
  SetDefaultParams();
  if (graphPoints != Nozzle.GraphPoints &&
      !ApplyFieldValue("GraphPoints", static_cast<long double>(graphPoints)).ok) {
    state.SkipWithError("GraphPoints refused");
    return false;
  }
  InstallApplicationSlots();
  FitStartView();
  return true;
}

void BM_RedrawNozzlePicture(benchmark::State& state) {
  const auto points = static_cast<std::int32_t>(state.range(0));
  if (!StartFittedPicture(points, state)) return;
  for (auto _ : state) Redraw();
  state.counters["GraphPoints"] = static_cast<double>(points);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  BUF_DONE();
}
// 100 is the default set.
BENCHMARK(BM_RedrawNozzlePicture)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
