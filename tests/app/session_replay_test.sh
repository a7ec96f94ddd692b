#!/usr/bin/env bash
# Replays the recorded sessions under tests/app/sessions (random sessions of the soak and the
# session fuzzer that once crashed or hung the program) through the headless program ($1). Each
# file is a key script named NAME-WxH.keys after the window size it ran at. Every replay must
# end by itself with status 0 within its time limit, without touching the printer.
set -u
source "$(dirname "$0")/../support/script_common.sh" "$1"
sessions=$(dirname "$(realpath "${BASH_SOURCE[0]}")")/sessions
export CUPS_SERVER=$work/no-cups-here.sock
for keys in "$sessions"/*.keys; do
  name=$(basename "$keys" .keys)
  size=${name##*-}
  mkdir -p "$work/$name" && cd "$work/$name" || exit 1
  timeout 120 "$bin" --headless --size "$size" --keys-file "$keys" >out 2>err
  status=$?
  [ "$status" -eq 0 ] || fail "$name ended with status $status: $(head -c 500 err)"
  cd "$work" || exit 1
done
finish session_replay_test
