#!/usr/bin/env bash
# The close box and the window's smallest size in a real window under Xvfb with openbox, driven
# by xdotool as a user would: the box is a dialog of the main window for the window manager,
# the main window cannot be activated while it asks (the box comes back to the front, keys typed
# meanwhile give no key), and with a changed parameter set it offers to save.
# Usage: close_box_window_test.sh PATH_TO_NOZZLE
set -u
bin=$(realpath "$1")
source "$(dirname "$0")/../support/x_session.sh"
fail() {
  echo "FAIL: $*"
  [ -f "$work/keys.log" ] && { echo "key log:"; grep -v '^present' "$work/keys.log" | tr '\n' ' '; echo; }
  [ -f "$work/out" ] && { echo "program output:"; cat "$work/out"; }
  echo "files: $(ls -A "$work/files" 2>/dev/null)"
  exit 1
}
codes() { grep -Ev '^(size|present)' "$work/keys.log" | tr '\n' ' ' | sed 's/ $//'; }
key_count() { [ "$(grep -Evc '^(size|present)' "$work/keys.log")" -ge "$1" ]; }
last_size() { grep '^size' "$work/keys.log" | tail -1; }
size_is() { [ "$(last_size)" = "$1" ]; }
active_is() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
running() { kill -0 "$nozzle" 2>/dev/null; }
stopped() { ! running; }
box() { xdotool search --name '^Exit$' 2>/dev/null | head -1; }

start_x_session wmctrl xprop

mkdir "$work/files" && cd "$work/files" || exit 1
NOZZLE_KEY_LOG="$work/keys.log" ASAN_OPTIONS=detect_leaks=0 "$bin" >"$work/out" 2>&1 &
nozzle=$!
pids+=($nozzle)
window=$(timeout 15 xdotool search --sync --pid "$nozzle" 2>/dev/null | head -1)
[ -n "$window" ] || fail "the program window did not appear"
xdotool windowactivate --sync "$window" || fail "cannot activate the window"

# The smallest size: the window manager is told it, and a smaller size is not taken.
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
read -r min_w min_h < <(printf '%s\n' "$hints" | sed -n 's/.*minimum size: \([0-9]*\) by \([0-9]*\).*/\1 \2/p')
[ -n "${min_w:-}" ] || fail "the window has no minimum size: $hints"
[ "$min_w" -gt 120 ] && [ "$min_h" -gt 90 ] || fail "the minimum size $min_w x $min_h is too small"
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
until_ok 10 size_is "size 639 479" || fail "the window was not restored: '$(last_size)'"
xdotool windowsize "$window" 120 90
until_ok 10 size_is "size $min_w $min_h" || fail "at 120 x 90 the window became '$(last_size)'"
xdotool windowsize "$window" 800 600
until_ok 10 size_is "size 800 600" || fail "after a resize the last size is '$(last_size)'"

# Every group of keys is sent once the window has taken the ones before.
sent=0
send() {  # send COUNT XDOTOOL-ARGS...: COUNT is the number of key codes the keys give
  sent=$((sent + $1))
  shift
  xdotool "$@"
  until_ok 10 key_count "$sent" || fail "after 'xdotool $*' fewer than $sent keys arrived: $(codes)"
}
# answer KEY CONDITION...: presses KEY in the box until the condition holds; the key is pressed
# again only while the box is the active window, so it can never reach the program behind it.
answer() {
  local attempt
  for attempt in 1 2 3; do
    active_is Exit && xdotool key "$1"
    until_ok 8 "${@:2}" && return 0
  done
  return 1
}
ask_close() {
  xdotool windowactivate --sync "$window"
  xdotool key alt+F4
  until_ok 20 active_is Exit || fail "the close box did not ask"
}

send 1 key space  # the help screen's key

# Nothing changed: the plain question, a dialog of the main window for the window manager.
ask_close
b=$(box)
props=$(xprop -id "$b" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE)
[[ $props == *"$(printf '0x%x' "$window")"* ]] || fail "the box is not transient for the window: $props"
[[ $props == *_NET_WM_WINDOW_TYPE_DIALOG* ]] || fail "the box is not a dialog: $props"
# The main window activated meanwhile hands the keyboard back to the box, and a key typed at it
# gives no key code; so does a click on it.
before=$(codes)
xdotool windowactivate "$window"
xdotool key x
until_ok 10 active_is Exit || fail "the main window stayed active while the box asked"
xdotool mousemove --window "$window" 100 100 click 1
sleep 0.5
until_ok 10 active_is Exit || fail "a click on the main window kept it active while the box asked"
[ "$(codes)" = "$before" ] || fail "keys typed at the main window while the box asked: $(codes)"
[ "$(box)" = "$b" ] || fail "the box went away"
answer Escape active_is "САПР " || fail "No did not return to the window"

# A changed set (0.8 MPa in the chamber): the box has three buttons with back focused, so Enter
# goes back; S saves, with name and header asked in the window, then the program ends.
send 1 type 2
send 1 type 1
send 3 type 0.8
send 1 key Return
ask_close
answer Return active_is "САПР " || fail "Enter in the unsaved box did not go back"
running || fail "Enter in the unsaved box ended the program"
ask_close
answer s active_is "САПР " || fail "S in the unsaved box did not ask for the name in the window"
send 4 type KEEP
send 1 key Return
xdotool key Return  # the header
until_ok 20 stopped || fail "the program did not end after the save"
wait "$nozzle"
status=$?
[ "$status" -eq 0 ] || fail "the save then end ended with status $status"
[ -f KEEP.SOP ] || fail "no KEEP.SOP was written"
grep -q "^800000.00000" KEEP.SOP || fail "KEEP.SOP has not the changed pressure"
echo "PASS"
