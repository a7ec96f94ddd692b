// Drawing speed of the window device on a full-HD framebuffer: a picture is a few thousand
// lines, and a whole redraw must stay well under 2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "app/startup.h"
#include "device/device_table.h"
#include "device/framebuffer.h"
#include "device/window_graphics.h"

namespace {

void StartScreen() {
  StartModules();
  InstallWindowDevice();
  Screen.Resize(1920, 1080);
  Device.InitGraph();
  Device.DrawingOn();
}

// A picture-like load: 3000 polyline segments of up to 60 pixels each way, wandering over the
// screen, about 100 000 pixels in all.
void DrawPolylines() {
  int x = 960, y = 540;
  Device.MoveTo(x, y);
  for (int i = 0; i < 3000; ++i) {
    x = std::clamp(x + (i * 7919) % 121 - 60, 0, 1919);
    y = std::clamp(y + (i * 104729) % 121 - 60, 0, 1079);
    Device.LineTo(x, y);
  }
}

void BM_SolidPolylines(benchmark::State& state) {
  StartScreen();
  for (auto _ : state) DrawPolylines();
}
BENCHMARK(BM_SolidPolylines)->Unit(benchmark::kMillisecond);

void BM_ExclusiveOrPolylines(benchmark::State& state) {
  StartScreen();
  Device.SetWriteMode(1);
  for (auto _ : state) DrawPolylines();
}
BENCHMARK(BM_ExclusiveOrPolylines)->Unit(benchmark::kMillisecond);

// Clearing the picture and the text area, as every redraw does. Nothing is drawn between two
// clears here, so they find every tile blank; BM_ClearEveryTileWritten is the other extreme.
void BM_ClearAndFill(benchmark::State& state) {
  StartScreen();
  const DevicePoint box[4] = {{0, 900}, {1920, 900}, {1920, 1080}, {0, 1080}};
  for (auto _ : state) {
    Device.SetViewPort(0, 0, 1920, 900);
    Device.ClearViewPort();
    Device.SetViewPort(0, 0, 1920, 1080);
    Device.FillPoly(-4, box);
  }
}
BENCHMARK(BM_ClearAndFill)->Unit(benchmark::kMillisecond);

// A grey box over the whole picture (every tile written), then the clear: two full passes.
void BM_ClearEveryTileWritten(benchmark::State& state) {
  StartScreen();
  const DevicePoint box[4] = {{0, 0}, {1920, 0}, {1920, 900}, {0, 900}};
  Device.SetViewPort(0, 0, 1920, 900);
  for (auto _ : state) {
    Device.SetColor(7);
    Device.FillPoly(-4, box);
    Device.ClearViewPort();
  }
}
BENCHMARK(BM_ClearEveryTileWritten)->Unit(benchmark::kMillisecond);

}  // namespace
