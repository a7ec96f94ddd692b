// Time to write the default picture at 1920 x 1080 to a PNG file (a headless screenshot or
// {Snap}), with the program's encoder and, for comparison, with cairo's.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "device/framebuffer.h"
#include "device/platform/png_file.h"
#include "drawing/drawing_store.h"
#include "fitted_picture.h"

namespace {

// The default set's picture (100 points per graph) on the screen, its store closed.
bool DrawDefaultPicture(benchmark::State& state) {
  if (!StartFittedPicture(100, state)) return false;
  BUF_DONE();
  return true;
}

std::string TempPng() { return "/tmp/nozzle-png-bench-" + std::to_string(getpid()) + ".png"; }

void BM_WritePng(benchmark::State& state) {
  if (!DrawDefaultPicture(state)) return;
  const std::string path = TempPng();
  for (auto _ : state)
    if (!WritePng(Screen, path)) state.SkipWithError("cannot write the file");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f && std::fseek(f, 0, SEEK_END) == 0) state.counters["bytes"] = std::ftell(f);
  if (f) std::fclose(f);
  std::remove(path.c_str());
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);

void BM_CairoWritePng(benchmark::State& state) {
  if (!DrawDefaultPicture(state)) return;
  const std::string path = TempPng();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Screen.width, Screen.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < Screen.height; ++y)
    std::memcpy(data + static_cast<std::size_t>(y) * stride,
                &Screen.pixels[static_cast<std::size_t>(y) * Screen.width],
                static_cast<std::size_t>(Screen.width) * 4);
  cairo_surface_mark_dirty(s);
  for (auto _ : state)
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS)
      state.SkipWithError("cannot write the file");
  cairo_surface_destroy(s);
  std::remove(path.c_str());
}
BENCHMARK(BM_CairoWritePng)->Unit(benchmark::kMillisecond);

}  // namespace
