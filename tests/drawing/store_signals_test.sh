#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP while the drawing store spills into its files: the files and their
# directory are removed, and the program ends as the signal ends it. A signal the program was
# started ignoring (nohup) stays ignored.
set -u
source "$(dirname "$0")/../support/script_common.sh" "$1"

# Redraws of 100 000 points a graph keep the store spilling for a good while.
keys="{Esc}$(printf 'R%.0s' $(seq 400))"

# started NAME: waits until the program running in NAME has its overflow file (at most 60 s).
started() {
  local i
  for i in $(seq 600); do
    compgen -G "$1/nozzle-store.*/BUF.TMP" >/dev/null && return 0
    sleep 0.1
  done
  return 1
}

for sig in TERM INT HUP; do
  mkdir "$sig"
  (cd "$sig" && exec env --default-signal=TERM,INT,HUP "$bin" --headless --set GraphPoints=100000 \
    --keys "$keys" 2>err) &
  pid=$!
  if ! started "$sig"; then
    fail "SIG$sig: the store never spilled"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    continue
  fi
  kill -"$sig" "$pid"
  wait "$pid"
  status=$?
  number=$(kill -l "$sig")
  [ "$status" -eq $((128 + number)) ] || fail "SIG$sig: status $status, expected $((128 + number))"
  left=$(ls -A "$sig" | grep -v '^err$')
  [ -z "$left" ] || fail "SIG$sig left $left behind"
done

# Started ignoring SIGHUP, the program keeps ignoring it and ends its script as usual.
mkdir ignored
(cd ignored && exec env --ignore-signal=HUP "$bin" --headless --set GraphPoints=100000 \
  --keys "{Esc}RRRR" 2>err) &
pid=$!
if started ignored; then
  kill -HUP "$pid"
else
  fail "nohup run: the store never spilled"
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "a run started ignoring SIGHUP: status $status"
left=$(ls -A ignored | grep -v '^err$')
[ -z "$left" ] || fail "a run started ignoring SIGHUP left $left behind"

finish store_signals_test
