#!/usr/bin/env bash
# The program in a real window: under Xvfb with openbox (without a window manager SDL cannot
# maximise and the message box gets no keyboard focus), driven by xdotool as a user would.
# NOZZLE_KEY_LOG makes the window write every enqueued key code and every new framebuffer size
# to a file, which is checked against the codes the keys must give.
# Usage: real_window_test.sh PATH_TO_NOZZLE
set -u
bin=$1
source "$(dirname "$0")/../support/x_session.sh"
fail() {
  echo "FAIL: $*"
  [ -f "$work/keys.log" ] && { echo "key log:"; tr '\n' ' ' <"$work/keys.log"; echo; }
  [ -f "$work/out" ] && { echo "program output:"; cat "$work/out"; }
  exit 1
}
log_codes() { grep -Ev '^(size|present)' "$work/keys.log" | tr '\n' ' ' | sed 's/ $//'; }
codes_are() { [ "$(log_codes)" = "$1" ]; }
last_size() { grep '^size' "$work/keys.log" | tail -1; }
size_is() { [ "$(last_size)" = "$1" ]; }
size_is_not() { local s; s=$(last_size); [ -n "$s" ] && [ "$s" != "$1" ]; }
active_is() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
running() { kill -0 "$nozzle" 2>/dev/null; }
stopped() { ! running; }

# No display: one line naming --headless, status 1.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$bin" 2>&1)
status=$?
[ $status -eq 1 ] || fail "without a display the status is $status, not 1"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] && [[ $out == *--headless* ]] ||
  fail "without a display the message is not one line naming --headless: $out"

start_x_session wmctrl xprop

# Sanitizer builds: the leak check would count the platform libraries' caches.
NOZZLE_KEY_LOG="$work/keys.log" ASAN_OPTIONS=detect_leaks=0 "$bin" >"$work/out" 2>&1 &
nozzle=$!
pids+=($nozzle)
window=$(timeout 15 xdotool search --sync --pid "$nozzle" 2>/dev/null | head -1)
[ -n "$window" ] || fail "the program window did not appear"
until_ok 10 size_is_not "size 639 479" || fail "the window was not maximised"
[ "$(xdotool getwindowname "$window")" = "САПР " ] || fail "caption '$(xdotool getwindowname "$window")'"
xdotool windowactivate --sync "$window" || fail "cannot activate the window"

# Keys, one group at a time, each checked before the next is sent.
expected=""
send() {  # send EXPECTED-NEW-CODES XDOTOOL-ARGS...
  local more=$1
  shift
  expected="${expected:+$expected }$more"
  expected=${expected% }
  xdotool "$@"
  until_ok 5 codes_are "$expected" || fail "after 'xdotool $*' the codes are '$(log_codes)', not '$expected'"
}
send "97 98 99" type abc
send "1" key ctrl+a
send "0 115" key ctrl+Left
send "" key ctrl+shift+Left
send "0 152" key shift+Up
send "0 73" key Page_Up
send "" key F1
send "" key alt+f
send "" mousemove --window "$window" 200 150
send "32" click 1
send "66" click 2
send "13" click 3
send "0 81" click 4
send "0 73" click 5
# xdotool types a letter outside the keymap by remapping a spare key for a moment; on a loaded
# machine the window can see the key before the new mapping and drop it. The letter is typed
# again (six times at most) until its code arrives; every code that arrives must be 244.
typed_prefix=$expected
cyrillic_arrived() { [[ "$(log_codes)" =~ ^"$typed_prefix"( 244)+$ ]]; }
for attempt in 1 2 3 4 5 6; do
  xdotool type ф
  until_ok 5 cyrillic_arrived && break
done
cyrillic_arrived || fail "after 'xdotool type ф' the codes are '$(log_codes)', not '$typed_prefix 244'"
expected=$(log_codes)
sleep 0.3
codes_are "$expected" || fail "keys that give nothing gave codes: '$(log_codes)'"

# Measurement: ten view keys, each redrawing the picture. Every key must give exactly one
# present (no half-drawn frame shown first); printed with the key-to-frame time (from the key
# being enqueued to the end of the present of the finished frame) and the resident size.
for i in 1 2 3 4 5 6 7 8 9 10; do
  if [ $((i % 2)) -eq 1 ]; then send "0 73" key Page_Up; else send "0 81" key Page_Down; fi
  sleep 0.3
done
# The present lines after each of the last ten keys (an extended key is "0" then its code).
presents=$(awk '/^present/ { if (k) { n[k]++; t[k] = $2 } next }
                /^size/ || /^0$/ { next }
                { k++ }
                END { for (i = k - 9; i <= k; i++) printf "%d %d\n", n[i], t[i] }' "$work/keys.log")
one_each=$(printf '%s\n' "$presents" | awk '$1 != 1' | wc -l)
ms=$(printf '%s\n' "$presents" | awk '{ printf "%.1f ", $2 / 1000 }')
median=$(printf '%s\n' "$presents" | awk '{ print $2 }' | sort -n | awk '{ a[NR] = $1 } END { printf "%.1f", (a[5] + a[6]) / 2000 }')
rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$nozzle/status")
gl=$(grep -c -E 'libGL|libEGL|swrast|llvmpipe|libLLVM' "/proc/$nozzle/maps")
# Before the first key the presents carry the steady clock itself: from the splash's first
# present to the help screen's (one splash, with its one wait of about 90 ms).
startup=$(awk '/^present/ && !k { if (!n++) f = $2; l = $2 } /^[0-9]+$/ { k = 1 }
               END { printf "%d presents over %.0f ms", n, (l - f) / 1000 }' "$work/keys.log")
echo "measure: start-up to the help screen: $startup"
echo "measure: presents per key: $(printf '%s\n' "$presents" | awk '{ printf "%d ", $1 }')"
echo "measure: key to frame (ms): $ms(median $median)"
echo "measure: resident size: $((rss / 1024)) MB, GL libraries mapped: $gl"
[ "$one_each" -eq 0 ] || fail "a key did not give exactly one present: $presents"
[ "$gl" -eq 0 ] || fail "the window process maps a GL stack"

# An idle program waits on the event queue and uses no processor time.
read -r u1 s1 < <(awk '{print $14, $15}' "/proc/$nozzle/stat")
sleep 2
read -r u2 s2 < <(awk '{print $14, $15}' "/proc/$nozzle/stat")
[ $((u2 + s2 - u1 - s1)) -le 20 ] || fail "idle for 2 s it used $((u2 + s2 - u1 - s1)) ticks"

# A resize gives the framebuffer the new client size. A maximised window keeps its size, so
# it is first given back its own size.
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
until_ok 10 size_is "size 639 479" || fail "the window was not restored: '$(last_size)'"
xdotool windowsize "$window" 800 600
until_ok 10 size_is "size 800 600" || fail "after a resize the last size is '$(last_size)'"

# The close box asks; No changes nothing, Yes ends with status 0. While the question is open
# the window keeps answering the window manager: held for 10 s, with the manager asked twice
# more to close the window (each time it pings and waits for the answer), no window is marked
# "Not Responding" and no offer to end the process appears.
# The main window also goes on painting: a resize meanwhile reaches its framebuffer.
# openbox shows the mark in the window's visible name and its offer as a window of its own.
not_responding() { xprop -id "$window" _NET_WM_VISIBLE_NAME 2>/dev/null | grep -q -i responding; }
managed() { wmctrl -l | wc -l; }
xdotool windowactivate --sync "$window"
xdotool key alt+F4
until_ok 20 active_is Exit || fail "the close box did not ask"
windows=$(managed)
for tick in $(seq 1 20); do
  { [ "$tick" -eq 4 ] || [ "$tick" -eq 10 ]; } && wmctrl -i -c "$window"
  [ "$tick" -eq 7 ] && xdotool windowsize "$window" 700 500
  sleep 0.5
  ! not_responding || fail "the window was marked not responding while the question was open"
  [ "$(managed)" -eq "$windows" ] || fail "a window appeared while the question was open: $(wmctrl -l)"
  active_is Exit || fail "while the question was open '$(xdotool getactivewindow getwindowname)' became active"
done
size_is "size 700 500" || fail "while the question was open a resize was not painted: '$(last_size)'"
# answer KEY TITLE: presses KEY in the box until the window called TITLE is active again. On a
# loaded machine the box has been seen to miss a key; it is pressed again only while the box is
# still the active window, so a key can never reach the program behind it.
answer() {
  local attempt
  for attempt in 1 2 3; do
    active_is Exit && xdotool key "$1"
    until_ok 8 "${@:2}" && return 0
  done
  return 1
}
answer Escape active_is "САПР " ||
  fail "No did not return to the window (active: '$(xdotool getactivewindow getwindowname 2>&1)')"
running || fail "No ended the program"
codes_are "$expected" || fail "the refused close changed the keys: '$(log_codes)'"
wmctrl -i -c "$window"  # a close request through the window manager
until_ok 20 active_is Exit || fail "the second close did not ask"
answer Return stopped || fail "Yes did not end the program"
wait "$nozzle"
status=$?
[ $status -eq 0 ] || fail "a confirmed close ended with status $status"
echo "PASS"
