#!/usr/bin/env bash
# The file menu in a real window under Xvfb with openbox, names and comments typed with xdotool
# as a user types them: save the default set, change it, load the file back through the file
# dialog, save it under a second name and under a Cyrillic name typed in Russian input mode.
# Usage: file_menu_window_test.sh PATH_TO_NOZZLE
set -u
bin=$(realpath "$1")
source "$(dirname "$0")/../support/x_session.sh"
fail() {
  echo "FAIL: $*"
  [ -f "$work/out" ] && { echo "program output:"; cat "$work/out"; }
  echo "files: $(ls -A "$work/files" 2>/dev/null)"
  exit 1
}
stopped() { ! kill -0 "$nozzle" 2>/dev/null; }
key_count() { [ "$(grep -vc '^size' "$work/keys.log")" -ge "$1" ]; }

start_x_session

# The file the default set must give, with the header "тест".
mkdir "$work/files" && cd "$work/files" || exit 1
"$bin" --report --save "$work/expected.SOP" --comment "тест" >/dev/null || fail "--save"

NOZZLE_KEY_LOG="$work/keys.log" ASAN_OPTIONS=detect_leaks=0 "$bin" >"$work/out" 2>&1 &
nozzle=$!
pids+=($nozzle)
window=$(timeout 15 xdotool search --sync --pid "$nozzle" 2>/dev/null | head -1)
[ -n "$window" ] || fail "the program window did not appear"
xdotool windowactivate --sync "$window" || fail "cannot activate the window"

# Every group of keys is sent once the window has taken the ones before.
sent=0
send() {  # send COUNT XDOTOOL-ARGS...: COUNT is the number of key codes the keys give
  sent=$((sent + $1))
  shift
  xdotool "$@"
  until_ok 10 key_count "$sent" || fail "after 'xdotool $*' fewer than $sent keys arrived"
}

# The help's key; file menu, item 1, the name, the comment in Russian input mode.
send 1 key space
send 8 type 11nozzle
send 1 key Return
send 4 type ntcn
send 1 key Return
send 1 type q
until_ok 10 cmp -s nozzle.SOP "$work/expected.SOP" || fail "the saved default set differs"

# Another throat; the file chosen in the dialog brings it back.
send 4 type 3130
send 1 key Return
send 1 key Escape
send 2 type 12
send 1 key Return
send 1 type q
# Saved under a new name: the loaded name is offered and removed with Backspace.
send 2 type 11
for i in 1 2 3 4 5 6; do send 1 key BackSpace; done
send 5 type again
send 1 key Return
send 1 key Return
send 1 type q
until_ok 10 cmp -s again.SOP "$work/expected.SOP" ||
  fail "the set loaded through the dialog was not the saved one (or its header was lost)"

# A Cyrillic name typed in Russian input mode (Ctrl-A) is a UTF-8 name on disk.
send 2 type 11
for i in 1 2 3 4 5; do send 1 key BackSpace; done
send 1 key ctrl+a
send 3 type yjc
send 1 key Return
send 1 key Return
send 1 type q
until_ok 10 test -f "нос.SOP" || fail "no file нос.SOP"

send 1 type "~"
until_ok 10 stopped || fail "~ did not end the program"
wait "$nozzle"
status=$?
[ $status -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
