#!/usr/bin/env bash
# Pictures just around the store's arrays (1995 .. 2005 graph points) and far beyond them
# (100 000) are exported whole from a working directory nobody may write (/proc, read-only even
# for root): the same file as from a writable one, exit 0, no run-time error. Neither run puts
# anything of the store into its working directory or leaves anything in $TMPDIR.
set -u
source "$(dirname "$0")/../support/script_common.sh" "$1"

mkdir writable tmp
for points in $(seq 1995 2005) 100000; do
  (cd writable && TMPDIR="$work/tmp" "$bin" --set GraphPoints=$points \
    --export "$work/w$points.DXF" 2>"$work/w$points.err")
  status=$?
  [ "$status" -eq 0 ] || fail "$points points from a writable directory: status $status: $(cat "w$points.err")"
  (cd /proc && TMPDIR="$work/tmp" "$bin" --set GraphPoints=$points \
    --export "$work/r$points.DXF" 2>"$work/r$points.err")
  status=$?
  [ "$status" -eq 0 ] || fail "$points points from /proc: status $status: $(cat "r$points.err")"
  [ -s "r$points.err" ] && fail "$points points from /proc wrote to stderr: $(cat "r$points.err")"
  cmp -s "w$points.DXF" "r$points.DXF" ||
    fail "$points points: the export from /proc differs ($(wc -c <"r$points.DXF") bytes, $(wc -c <"w$points.DXF") from a writable directory)"
  [ -z "$(ls -A writable)" ] || fail "$points points left $(ls -A writable) in the working directory"
  [ -z "$(ls -A tmp)" ] || fail "$points points left $(ls -A tmp) in \$TMPDIR"
  if [ "$points" -eq 100000 ]; then
    # All of them are there: a vertex for each graph point of the three graphs, and the rest.
    vertices=$(grep -c $'^VERTEX\r\\?$' "r$points.DXF")
    [ "$vertices" -ge 300000 ] || fail "100000 points from /proc: only $vertices vertices"
  fi
  rm -f "w$points.DXF" "r$points.DXF"
done
finish store_overflow_test
