# A private X session for the window tests: Xvfb on a display it picks itself (so parallel
# tests never collide) with openbox managing it. Sourced by a test, which then defines fail().
# It gives the test its scratch folder, work, and pids, the processes stopped at exit (the
# test adds its program); both go when the test ends.
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# until_ok SECONDS COMMAND...: retries COMMAND every 0.1 s; false when it never succeeds.
until_ok() {
  local end=$((SECONDS + $1))
  shift
  while ! "$@" >/dev/null 2>&1; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}

# openbox names a window of its own "Openbox" once it manages the screen (on a machine busy with
# several builds that can take well over 10 s).
wm_ready() {
  local w
  for w in $(xdotool search --name '' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Openbox ] && return 0
  done
  return 1
}

# start_x_session TOOL...: skips the test (status 0) when a tool or Xvfb is missing, else
# exports DISPLAY for Xvfb with openbox ready on it. On a busy machine openbox has been seen not
# to come up at all; a second one is started then.
start_x_session() {
  local tool attempt
  for tool in Xvfb openbox xdotool "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
  done
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  if ! until_ok 10 test -s "$work/display"; then
    echo "SKIP: Xvfb cannot start here:"; cat "$work/xvfb.log"; exit 0
  fi
  export DISPLAY=":$(head -1 "$work/display")"
  unset WAYLAND_DISPLAY
  for attempt in 1 2; do
    openbox >>"$work/openbox.log" 2>&1 &
    pids+=($!)
    until_ok 15 wm_ready && return 0
    kill "${pids[-1]}" 2>/dev/null
  done
  wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"
}
