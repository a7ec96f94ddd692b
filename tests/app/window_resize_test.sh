#!/usr/bin/env bash
# A window that changes size while a menu waits: the program ($1, headless) must show the
# picture and the menu at the new layout at once, with nothing of the old screen left over, and
# the key panel's buttons must answer at their new places.
set -u
source "$(dirname "$0")/../support/script_common.sh" "$1"

snap() {  # snap NAME SCRIPT: runs the script from the start (help skipped) and snaps NAME.png
  timeout 20 "$bin" --headless --keys "$2{Snap $1.png}" NOZZLE >"$1.out" 2>&1 ||
    fail "$1: exit status $?: $(cat "$1.out")"
  [ -s "$1.png" ] || fail "$1: no snapshot"
}

same() {  # same A B WHAT
  cmp -s "$1.png" "$2.png" || fail "$3"
}

# Shrinking and growing, at the top menu and in a submenu with values: what the resize shows
# is what a redraw ("R") at the new size shows, menu included.
for size in "900 600" "1200 900"; do
  for menu in "" "2"; do
    name="m${menu}_${size/ /x}"
    snap "$name" "$menu{Resize $size}"
    snap "$name-r" "$menu{Resize $size}R"
    same "$name" "$name-r" "menu '$menu' resized to $size differs from its redraw"
  done
done

# A resize during number entry shows the prompt, the value and what is typed so far at the new
# size, and typing goes on there; a resize while a refusal waits for its key shows the reason
# again. Each looks as it does when the window had that size before the entry began.
for size in "900 600" "1200 900"; do
  tag=${size/ /x}
  snap "entry_$tag" "21{Backspace}1,5{Resize $size}"
  snap "entry_$tag-r" "{Resize $size}211,5"
  same "entry_$tag" "entry_$tag-r" "number entry resized to $size differs from entry at that size"
  snap "typed_$tag" "211,{Resize $size}5"
  snap "typed_$tag-r" "{Resize $size}211,5"
  same "typed_$tag" "typed_$tag-r" "typing after a resize to $size is not where it belongs"
  snap "refusal_$tag" "22-300{Enter}{Resize $size}"
  snap "refusal_$tag-r" "{Resize $size}22-300{Enter}"
  same "refusal_$tag" "refusal_$tag-r" "refusal resized to $size differs from one at that size"
done

# A resize while the help waits for its key shows the help again at the new size, as a
# start at that size does.
timeout 20 "$bin" --headless --size 900x600 --keys "{Snap help.png}" >help.out 2>&1 ||
  fail "help: exit status $?: $(cat help.out)"
timeout 20 "$bin" --headless --keys "{Resize 900 600}{Snap help-r.png}" >help-r.out 2>&1 ||
  fail "help-r: exit status $?: $(cat help-r.out)"
same help help-r "the help resized to 900 x 600 differs from the help drawn at that size"

# The "Dn" button in the lower right corner of the 900 x 600 layout zooms out like PgDn.
snap click "2{Resize 900 600}{Click 885 590}"
snap pgdn "2{Resize 900 600}{PgDn}"
same click pgdn "a click on the moved \"Dn\" button is not PgDn"

finish "window resize"
