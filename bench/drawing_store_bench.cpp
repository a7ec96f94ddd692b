// Speed of the drawing store with graphs of many points. Beyond 2000 points the store moves
// its overflow into its record files (held in memory up to their limit); a redraw with 100 000
// graph points must still stay well under 0.3 s, and the cost must grow in proportion to the number
// of points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "app/startup.h"
#include "device/device_table.h"
#include "device/framebuffer.h"
#include "device/window_graphics.h"
#include "drawing/drawing_store.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

std::int32_t GraphPoints = 0;

// A full-HD screen whose view shows x = 0 .. GraphPoints over its width.
void StartScreen(std::int32_t points) {
  StartModules();
  InstallWindowDevice();
  Screen.Resize(1920, 1080);
  Device.InitGraph();
  Device.DrawingOn();
  Device.SetColor(15);
  GraphPoints = points;
  View.OriginX = 959;
  View.OriginY = 539;
  View.XCentre = points / 2.0f;
  View.XScale = View.YScale = View.ZScale = points / 1800.0f;
}

// One graph panel as the picture builds it: a polyline of GraphPoints points with its axes and
// a label, moved into place.
void FillGraphPanel() {
  BUF_NEW();
  BUF_BEGIN();
  for (std::int32_t i = 1; i <= GraphPoints; ++i) {
    const float x = static_cast<float>(i);
    BUF_ADD(x, 0.4f * GraphPoints * std::sin(x * 0.001f), 0);
  }
  BUF_BEGIN();
  BUF_ADD(0, 0.45f * GraphPoints, 0);
  BUF_ADD(0, 0, 0);
  BUF_ADD(static_cast<float>(GraphPoints), 0, 0);
  BUF_TEXT("P", -5, 0.45f * GraphPoints, 0, 0, 1, 5, 4, 0);
  BUF_END();
  BUF_MOVE(10, 0, 0);
}

void ShowGraphPanel() {
  FillGraphPanel();
  Store.BUF_SHOW();
}

// Filling and placing the panel alone.
void BM_FillStore(benchmark::State& state) {
  StartScreen(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) FillGraphPanel();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  BUF_DONE();
}
BENCHMARK(BM_FillStore)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Drawing a filled store on the framebuffer through the view.
void BM_DrawStore(benchmark::State& state) {
  StartScreen(static_cast<std::int32_t>(state.range(0)));
  FillGraphPanel();
  for (auto _ : state) Store.BUF_SHOW();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  BUF_DONE();
}
BENCHMARK(BM_DrawStore)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What one redraw costs the store: fill, place and draw the panel.
void BM_FillAndShowStore(benchmark::State& state) {
  StartScreen(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) ShowGraphPanel();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  BUF_DONE();
}
BENCHMARK(BM_FillAndShowStore)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Fit-all: the picture run once in measuring mode.
void BM_MeasureStore(benchmark::State& state) {
  StartScreen(static_cast<std::int32_t>(state.range(0)));
  RedrawChain.PictureHook = ShowGraphPanel;
  float xmin, ymin, xmax, ymax;
  for (auto _ : state) {
    RedrawChain.BUF_EXTENT(xmin, ymin, xmax, ymax);
    benchmark::DoNotOptimize(xmax);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  BUF_DONE();
}
BENCHMARK(BM_MeasureStore)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
