#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs each for SECONDS (default 20) from its committed seed corpus.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]     e.g. tools/fuzz.sh 3600 session_fuzz
#
# New inputs that reach further are kept in build/fuzz/corpus/TARGET, so a second run starts
# where the first stopped; the committed corpus under fuzz/corpus is only read. A crash leaves
# its input in build/fuzz/artifacts/ and the script fails; add such an input to
# fuzz/corpus/TARGET as a regression case once the fault is mended.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/setup.sh
seconds=${1:-20}
shift || true
dir=build/fuzz
if [ ! -f "$dir/build.ninja" ]; then
  CXX=clang++ cmake -S . -B "$dir" -G Ninja -DNOZZLE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >/dev/null
fi
cmake --build "$dir" --parallel "$(nproc)"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
mkdir -p "$dir/artifacts"
status=0
for target in "${targets[@]}"; do
  name=${target%_fuzz}
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  echo "== fuzzing $target for $seconds s"
  # One input at a time; a session that takes 10 s is a hang.
  if ! "$dir/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" \
      "$corpus" "fuzz/corpus/$name" >"$dir/$target.log" 2>&1; then
    echo "FAILED: $target (log: $dir/$target.log)"
    tail -n 40 "$dir/$target.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$dir/$target.log" || true
  fi
done
exit $status
