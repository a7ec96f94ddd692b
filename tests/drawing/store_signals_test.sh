#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the program as the signal ends it and leave nothing behind:
# while it redraws a picture of 100 000 points a graph, and while an export writes its
# temporary file (which goes; the target stays as it was). A signal the program was started
# ignoring (nohup) stays ignored.
set -u
source "$(dirname "$0")/../support/script_common.sh" "$1"

# Redraws of 100 000 points a graph keep the program busy for a good while.
keys="{Esc}{Snap started.png}$(printf 'R%.0s' $(seq 400))"

# appears PATTERN: waits until a file matching PATTERN exists (at most 60 s).
appears() {
  local i
  for i in $(seq 600); do
    compgen -G "$1" >/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# ended_by SIG STATUS WHAT: the status is that of the signal.
ended_by() {
  local number
  number=$(kill -l "$1")
  [ "$2" -eq $((128 + number)) ] || fail "$3: status $2, expected $((128 + number))"
}

# clean DIR WHAT KEEP...: DIR holds nothing but the names KEEP, and its $TMPDIR (DIR.tmp) nothing.
clean() {
  local dir=$1 what=$2 left
  shift 2
  left=$(ls -A "$dir" | grep -vxF -f <(printf '%s\n' "$@"))
  [ -z "$left" ] || fail "$what left $left behind"
  left=$(ls -A "$dir.tmp")
  [ -z "$left" ] || fail "$what left $left in \$TMPDIR"
}

for sig in TERM INT HUP; do
  mkdir "$sig" "$sig.tmp"
  (cd "$sig" && exec env --default-signal=TERM,INT,HUP TMPDIR="$work/$sig.tmp" "$bin" --headless \
    --set GraphPoints=100000 --keys "$keys" 2>err) &
  pid=$!
  if ! appears "$sig/started.png"; then
    fail "SIG$sig: the program never drew its picture"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    continue
  fi
  kill -"$sig" "$pid"
  wait "$pid"
  ended_by "$sig" $? "SIG$sig"
  clean "$sig" "SIG$sig" err started.png
done

# An export stopped while its temporary file is written: strace holds the program at the flush
# of that file long enough for the signal to come then.
if strace -f -o /dev/null true 2>/dev/null; then
  for sig in TERM INT; do
    dir=export-$sig
    mkdir "$dir" "$dir.tmp"
    printf 'old\r\n' >"$dir/OUT.DXF"
    (cd "$dir" && exec env --default-signal=TERM,INT,HUP TMPDIR="$work/$dir.tmp" \
      ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
      strace -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=5000000 \
      sh -c 'echo $$ >pid; exec "$0" --set GraphPoints=100000 --export OUT.DXF' \
      "$bin" 2>err) &
    tracer=$!
    if appears "$dir/.OUT.DXF.*" && [ -s "$dir/pid" ]; then
      kill -"$sig" "$(cat "$dir/pid")"
    else
      fail "SIG$sig: the export never made its temporary file"
      kill -KILL "$tracer" 2>/dev/null
    fi
    wait "$tracer"
    ended_by "$sig" $? "SIG$sig during an export"
    [ "$(cat "$dir/OUT.DXF")" = $'old\r' ] || fail "SIG$sig during an export changed the target"
    clean "$dir" "SIG$sig during an export" err pid OUT.DXF
  done
else
  echo "strace cannot run here: the export under a signal is not checked"
fi

# Started ignoring SIGHUP, the program keeps ignoring it and ends its script as usual.
mkdir ignored ignored.tmp
(cd ignored && exec env --ignore-signal=HUP TMPDIR="$work/ignored.tmp" "$bin" --headless \
  --set GraphPoints=100000 --keys "{Esc}{Snap started.png}RRRR" 2>err) &
pid=$!
if appears ignored/started.png; then
  kill -HUP "$pid"
else
  fail "nohup run: the program never drew its picture"
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "a run started ignoring SIGHUP: status $status"
clean ignored "a run started ignoring SIGHUP" err started.png

finish store_signals_test
