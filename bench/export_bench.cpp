// Speed of the picture's exports on a full-HD screen: the DXF, UGF and GEO files of the nozzle
// with GraphPoints = 100 000 (the store's overflow in its record files), each against one redraw
// of the same picture. An export draws the picture once and writes it, so each must stay within a
// small multiple of the redraw (the records stream through a small buffer into the file).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "drawing/drawing_store.h"
#include "drawing/picture_export.h"
#include "fitted_picture.h"
#include "view/redraw.h"

namespace {

void BM_Redraw(benchmark::State& state) {
  if (!StartFittedPicture(static_cast<std::int32_t>(state.range(0)), state)) return;
  for (auto _ : state) Redraw();
  BUF_DONE();
}

void BM_Export(benchmark::State& state, ExchangeFormat format, const char* name) {
  if (!StartFittedPicture(static_cast<std::int32_t>(state.range(0)), state)) return;
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::string reason;
  for (auto _ : state) {
    if (!ExportPictureTo(format, path, reason)) {
      state.SkipWithError(reason.c_str());
      break;
    }
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
  BUF_DONE();
}

BENCHMARK(BM_Redraw)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, Dxf, ExchangeFormat::Dxf, "export_bench.dxf")
    ->Arg(100)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, Ugf, ExchangeFormat::Ugf, "export_bench.ugf")
    ->Arg(100)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, Geo, ExchangeFormat::Geo, "export_bench.geo")
    ->Arg(100)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
