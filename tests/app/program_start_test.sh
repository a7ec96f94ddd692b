#!/usr/bin/env bash
# Starts the program ($1) headless the ways a user would (with and without a command-line
# parameter, with settings that change the picture) and checks what it shows, what it prints
# with --report, its exit status and what it leaves in its directory. Runs in a fresh temporary
# directory so that leftover files are its own.
set -u
source "$(dirname "$0")/../support/script_common.sh" "$1"

# run NAME ARGS...: runs the program headless with --report; the report goes to NAME.report,
# the exit status to $status. A run that opens a named pipe as a file would hang: the timeout
# turns that into a failure.
run() {
  local name=$1
  shift
  timeout 20 "$bin" --headless --report "$@" >"$name.report" 2>"$name.err"
  status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status, stderr: $(cat "$name.err")"
  [ -s "$name.err" ] && fail "$name wrote to stderr: $(cat "$name.err")"
}

# run_leaving NAME COUNT POSITION ARGS...: as run, for a script that goes on after the program
# ends: status 5 and the unused events counted on stderr from their position.
run_leaving() {
  local name=$1 count=$2 position=$3
  shift 3
  timeout 20 "$bin" --headless --report "$@" >"$name.report" 2>"$name.err"
  status=$?
  [ "$status" -eq 5 ] || fail "$name: exit status $status, expected 5, stderr: $(cat "$name.err")"
  grep -q "ended with $count events\? of the key script unused, from position $position on" \
    "$name.err" || fail "$name: the unused keys are not reported: $(cat "$name.err")"
}

same_png() {  # same_png A B WHAT
  if [ ! -s "$1" ] || [ ! -s "$2" ]; then
    fail "$3: snapshot $1 or $2 missing"
  elif ! cmp -s "$1" "$2"; then
    fail "$3: $1 and $2 differ"
  fi
}

different_png() {  # different_png A B WHAT
  if [ ! -s "$1" ] || [ ! -s "$2" ]; then
    fail "$3: snapshot $1 or $2 missing"
  elif cmp -s "$1" "$2"; then
    fail "$3: $1 and $2 are the same picture"
  fi
}

same_report() {  # same_report NAME WHAT: the report of run NAME is the default one
  # A headless run adds the view's state after the set's lines; the set is what is compared.
  sed -i '/^CurrentPane /,$d' "$1.report"
  diff -q defaults.report "$1.report" >/dev/null || fail "$2: report differs from the defaults:
$(diff defaults.report "$1.report" | head -20)"
}

no_leftovers() {  # no_leftovers WHAT
  local left
  left=$(ls -A | grep -E '^(BUF\.TMP|BUFN\.TMP|nozzle-store\..*)$')
  [ -z "$left" ] || fail "$1 left $left behind"
}

# The report mode without a window gives the defaults to compare with.
"$bin" --report >defaults.report 2>/dev/null || fail "plain --report failed"
grep -qxF "ThroatDiameter 27" defaults.report || fail "plain --report shows no default set"

# Without a parameter: help first, then after any key the fitted default nozzle.
run help --keys '{Snap help.png}{Enter}{Snap main.png}'
same_report help "start without a parameter"
different_png help.png main.png "help screen, then the picture"

# A repaint while the help waits (here a resize) finds the picture in its slot: the key then
# still reaches the help, and the "~" after it reaches the main menu, which ends the program.
run_leaving resized 1 43 --keys '{Resize 900 700}{Enter}{Snap resized.png}~{Snap resized-never.png}'
[ -s resized.png ] || fail "no snapshot after a repaint on the help screen"
[ -e resized-never.png ] && fail "a repaint on the help screen swallowed a key"

# With a parameter the help is skipped: the first snapshot is already the main screen.
run param --keys '{Snap param.png}' NOZZLE
same_report param "start with a parameter"
same_png main.png param.png "first screen with a parameter"

# The picture is fitted: fitting it again changes nothing.
run refit --keys 'B{Snap refit.png}' NOZZLE
same_png param.png refit.png "fit-all after start"

# Whichever key the help gets, start-up goes on; "~" there does not end the program.
run tilde-at-help --keys '~{Snap tilde-help.png}'
same_png main.png tilde-help.png "\"~\" on the help screen"

# "~" at the main menu ends at once: the snapshot after it is never taken, and the run says so.
run_leaving tilde 1 2 --keys '~{Snap never.png}' NOZZLE
[ -e never.png ] && fail "the program went on after \"~\""

# A parameter that names an existing parameter file is not read: a file with other values and a
# named pipe (which would block whoever opens it) change nothing.
printf 'another nozzle\n  0\nThroatDiameter\n99\n' >OTHER.SOP
mkfifo PIPE.SOP
for file in OTHER.SOP PIPE.SOP; do
  run "$file" --keys "{Snap $file.png}" "$file"
  same_report "$file" "parameter $file"
  same_png param.png "$file.png" "parameter $file"
done

# A parameter with an empty name part still establishes the default set.
mkdir somedir
for parameter in .SOP somedir/ nodir/ ./; do
  name=empty-$(echo "$parameter" | tr -c 'A-Za-z0-9' _)
  run "$name" --keys "{Snap $name.png}" "$parameter"
  same_report "$name" "parameter '$parameter'"
  same_png param.png "$name.png" "parameter '$parameter'"
done
no_leftovers "the runs with the default picture"

# A picture far beyond the store's arrays keeps its overflow in memory: no file is opened for it,
# here or in $TMPDIR, whether the program ends with "~" or because the window is closed (the key
# script runs out), and nothing is left behind.
tracer=()
# When strace can run, it shows that no overflow file was opened. The leak checker of a
# sanitizer build cannot work under a tracer, so it is off for the traced runs only.
if strace -f -o /dev/null true 2>/dev/null; then
  tracer=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
          strace -f -e trace=openat,mkdir -o spill.trace)
fi
mkdir spill-tmp
for keys in '~' ''; do
  TMPDIR="$work/spill-tmp" "${tracer[@]}" "$bin" --headless --keys "$keys" \
    --set GraphPoints=50000 NOZZLE >/dev/null 2>spill.err ||
    fail "large picture run ('$keys') failed: $(cat spill.err)"
  if [ ${#tracer[@]} -gt 0 ] && grep -qE 'nozzle-store|BUF\.TMP|BUFN\.TMP' spill.trace; then
    fail "GraphPoints=50000 put the store on disk: $(grep -E 'nozzle-store|BUF' spill.trace | head -3)"
  fi
  rm -f spill.trace spill.err
  no_leftovers "the large picture run ('$keys')"
  [ -z "$(ls -A spill-tmp)" ] || fail "the large picture run ('$keys') left $(ls -A spill-tmp) in \$TMPDIR"
done
rmdir spill-tmp

# Without results only the contour is drawn: nothing of the graphs is computed, and settings
# that change only the graphs change neither the picture nor the fit.
graphs=(--set VelocityScale=0.5 --set PressureScale=0.0005 --set AmbientPressure=200000)
run contour --keys '{Snap contour.png}' --set ShowResults=0 NOZZLE
grep -qxF "BisectionSteps 0" contour.report || fail "ShowResults=0 still looked for the exit"
grep -qxF "MassFlow 0" contour.report || fail "ShowResults=0 still computed the mass flow"
run contour2 --keys '{Snap contour2.png}' --set ShowResults=0 "${graphs[@]}" NOZZLE
same_png contour.png contour2.png "ShowResults=0 with other graph settings"
different_png param.png contour.png "ShowResults=0 against the full picture"
run graphs --keys '{Snap graphs.png}' "${graphs[@]}" NOZZLE
different_png param.png graphs.png "graph settings with results shown"

no_leftovers "the whole test"
finish "program start"
