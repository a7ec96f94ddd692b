// Design studies in report mode: a grid of parameter sets made by varying fields of the set in
// effect, each computed as --report computes it and written as one CSV row.
//
// Every combination is applied on top of the program's set (defaults, --load, --set) field by
// field, as --set applies it, and the row holds the report's figures as the report writes them.
// A combination that cannot be evaluated is a row with its reason, never a stopped run. The rows
// are computed on the worker pool in blocks and written in the grid's order, so the bytes do
// not depend on the number of threads and memory stays flat however many rows there are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/nozzle_params.h"
#include "app/options.h"

// The most rows a grid may have.
inline constexpr std::int64_t kMostSweepRows = 1000000000000;

// One swept field and its values, in the order the rows take them: a list, or a range whose
// values are made as the rows need them, so that a long range costs no memory.
struct SweepAxis {
  const ParamField* field = nullptr;
  std::int64_t count = 0;         // values
  std::vector<long double> list;  // FIELD=V1,V2,...; empty for a range
  long double from = 0, to = 0;   // FIELD=FROM:TO:N
};

// Value i (0 ... count - 1) of the axis: a range's first is FROM and its last (when it has
// two or more) exactly TO.
long double SweepValue(const SweepAxis& axis, std::int64_t i);

// The grid: the axes in the order given, the last one varying fastest.
struct SweepGrid {
  std::vector<SweepAxis> axes;
  std::int64_t rows = 1;
};

// Reads the --sweep options (FIELD=FROM:TO:N, N evenly spaced values from FROM to TO, or
// FIELD=V1,V2,...) into a grid. False with a one-line message for a field that cannot be
// changed, a value that is no number, N outside 1 ... 10^9 or a grid beyond kMostSweepRows.
bool ParseSweepGrid(const std::vector<FieldSetting>& sweeps, SweepGrid& grid, std::string& error);

// The header row: index, swept_FIELD per axis, every field, BisectionSteps, the exact-theory
// figures, refused.
std::string SweepHeader(const SweepGrid& grid);

// The row of the combination at index (0 ... rows - 1) applied on top of base, ending in a
// line break. Its first cell is the grid index counted from 1.
std::string SweepRow(const SweepGrid& grid, const NozzleParams& base, std::int64_t index);

// The part of the grid --shard K/N computes: rows [first, last).
struct SweepPart {
  std::int64_t first = 0, last = 0;
};
SweepPart ShardOf(std::int64_t rows, int shardIndex, int shardCount);

// Runs the sweep of the options on the program's set: the header (in the first shard only, so
// that the shards' files joined in order are the whole table) and the part's rows, to --out.
// 0, 1 when the rows cannot be written (reason on standard error), 2 for a malformed --sweep.
int RunSweep(const ProgramOptions& options);
