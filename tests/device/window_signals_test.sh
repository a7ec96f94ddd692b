#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the program in its window at once, as they end a headless run:
# no close question, the status of the signal, nothing left in its directory or $TMPDIR.
# Usage: window_signals_test.sh PATH_TO_NOZZLE
set -u
bin=$(realpath "$1")
source "$(dirname "$0")/../support/x_session.sh"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
start_x_session

for sig in TERM INT HUP; do
  dir="$work/$sig"
  mkdir "$dir" "$dir.tmp"
  # Sanitizer builds: the leak check would count the platform libraries' caches.
  (cd "$dir" && exec env --default-signal=TERM,INT,HUP TMPDIR="$dir.tmp" ASAN_OPTIONS=detect_leaks=0 \
    "$bin" NOZZLE >out 2>&1) &
  nozzle=$!
  pids+=($nozzle)
  window=$(timeout 15 xdotool search --sync --pid "$nozzle" 2>/dev/null | head -1)
  if [ -z "$window" ]; then
    fail "SIG$sig: the program window did not appear"
    continue
  fi
  kill -"$sig" "$nozzle"
  # A close question would keep it running; a prompt end takes well under the 10 s allowed.
  until_ok 10 eval "! kill -0 $nozzle" || fail "SIG$sig did not end the program: $(wmctrl -l)"
  wait "$nozzle"
  status=$?
  number=$(kill -l "$sig")
  [ "$status" -eq $((128 + number)) ] || fail "SIG$sig: status $status, expected $((128 + number))"
  left=$(ls -A "$dir" | grep -vx out)
  [ -z "$left" ] || fail "SIG$sig left $left behind"
  [ -z "$(ls -A "$dir.tmp")" ] || fail "SIG$sig left $(ls -A "$dir.tmp") in \$TMPDIR"
done

if [ "$failures" -ne 0 ]; then
  echo "window_signals_test: $failures failure(s)"
  exit 1
fi
echo "PASS"
