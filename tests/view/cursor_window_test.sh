#!/usr/bin/env bash
# The cursor in a real window (Xvfb, openbox, xdotool): while it is up and nothing happens the
# program sleeps in the event wait, and in a pane other than the first the mouse pointer sits
# on the cursor and follows its key moves.
# Usage: cursor_window_test.sh PATH_TO_NOZZLE
set -u
bin=$1
source "$(dirname "$0")/../support/x_session.sh"
fail() {
  echo "FAIL: $*"
  [ -f "$work/out" ] && { echo "program output:"; cat "$work/out"; }
  exit 1
}
keys_logged() { [ "$(grep -c '^[0-9]*$' "$work/keys.log")" -ge "$1" ]; }
ticks() { awk '{print $14 + $15}' "/proc/$nozzle/stat"; }
pointer() { xdotool getmouselocation --shell | awk -F= '$1 == "X" || $1 == "Y" { printf "%s ", $2 }'; }

start_x_session

# A parameter skips the help screen.
NOZZLE_KEY_LOG="$work/keys.log" ASAN_OPTIONS=detect_leaks=0 "$bin" NOZZLE >"$work/out" 2>&1 &
nozzle=$!
pids+=($nozzle)
window=$(timeout 15 xdotool search --sync --pid "$nozzle" 2>/dev/null | head -1)
[ -n "$window" ] || fail "the program window did not appear"
until_ok 10 grep -q '^size' "$work/keys.log" || fail "the window was not painted"
sleep 1  # let the maximised size settle
xdotool windowactivate --sync "$window" || fail "cannot activate the window"
eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT of the client

# Two panes, the right one current, then the zoom window's cursor in it.
count=0
press() {  # press KEY CODES: one key, waited for until its codes are in the log
  count=$((count + $2))
  xdotool key "$1"
  until_ok 5 keys_logged "$count" || fail "the key $1 did not arrive"
}
press at 1
press Tab 1
press z 1
sleep 0.5
read -r px py < <(pointer)
[ "$px" -gt $((X + 5 * WIDTH / 8)) ] && [ "$px" -lt $((X + WIDTH)) ] ||
  fail "the pointer ($px, $py) is not in the right-hand pane (window at $X, $WIDTH wide)"

# Idle with the cursor up: no processor time to speak of.
t1=$(ticks)
sleep 2
t2=$(ticks)
echo "idle for 2 s with the cursor up: $((t2 - t1)) ticks"
[ $((t2 - t1)) -le 20 ] || fail "idle for 2 s with the cursor up it used $((t2 - t1)) ticks"

# The cursor follows the pointer; a key move takes the pointer along by one step of the
# pane's view (10 units at 1 unit per pixel), not by the pane's place in the window.
mx=$((X + 4 * WIDTH / 5))
my=$((Y + HEIGHT / 4))
xdotool mousemove "$mx" "$my"
sleep 0.5
press Right 2
sleep 0.5
read -r qx qy < <(pointer)
dx=$((qx - mx))
[ "$dx" -ge 0 ] && [ "$dx" -le 21 ] && [ "$qy" -eq "$my" ] ||
  fail "after Right the pointer went from ($mx, $my) to ($qx, $qy)"
press Escape 1
echo "PASS"
