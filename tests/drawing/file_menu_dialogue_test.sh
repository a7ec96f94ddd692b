#!/usr/bin/env bash
# Drives the program ($1) headless through the file menu: saving and loading parameter files,
# the file dialog, the exit question, "Another file", and files that cannot be written or read.
# Every run must end normally with the set it reports (--report prints every field at the end).
#
# Scripts start with {Space} for the help screen; "1" at the main menu opens the file menu, "q"
# leaves it and "~" ends the program. A failure notice waits for a key: "9" in these scripts,
# which a waiting menu would take without changing the screen.
# The comment entry starts in Russian input mode, so "ntcn" types "тест".
set -u
source "$(dirname "$0")/../support/script_common.sh" "$1"
out=$work/out
err=$work/err

# run KEYS [ARGS...]: the program headless on the key script in the current directory, as the
# user $as (empty: as this user).
as=()
run() {
  keys_shown=$1
  local keys=$1
  shift
  timeout 60 "${as[@]}" "$bin" --headless --keys "$keys" --report "$@" >"$out" 2>"$err"
  local status=$?
  [ "$status" -eq 0 ] || fail "'$keys' exited $status: $(head -c 500 "$err")"
  if [ -s "$err" ]; then fail "'$keys' wrote to stderr: $(head -c 500 "$err")"; fi
}

field() { awk -v f="$1" '$1 == f && NF == 2 { print $2 }' "$out"; }

is() {
  local v
  v=$(field "$1")
  [ "$v" = "$2" ] || fail "$1 is '$v', expected '$2' (keys: $keys_shown)"
}

# The parameter file of the default set with the header "тест", in code page 866 with CR LF.
expected_default() {
  printf '%s\r\n' "тест" "  0" \
    "Диаметр критического сечения " 27.00000 "Диаметр сопла " 31.27082 \
    "Диаметр камеры " 50.00000 "Радиус 1 " 50.00000 "Радиус 2 " 50.00000 \
    "угол полураствора " 2.50000 "Длинна закритической части " 50.00000 \
    "Радиус скругления " 50.00000 "Давление в камере " 500000.00000 \
    "Давление в критике " 264000.00000 "Давление на срезе " 101391.35938 \
    "Скорость в критике " 409.16580 "Скорость истечения " 606.43622 "Расход " 0.51915 \
    "Температура в камере " 500.00000 "Температура в критике " 415.50000 \
    "Температура на срезе " 316.94135 "масштаб давления" 0.00010 \
    "Масштаб температуры " 0.05000 "Масштаб скорости " 0.05000 \
    "точек в графике " " 100" "точность " " 0.000100" | iconv -f UTF-8 -t CP866
}
expected_default >"$work/default.expected"

# with_value LINE VALUE: the default file with value line LINE replaced.
with_value() { sed "$1s/.*/$2\r/" "$work/default.expected"; }

# starts_empty FILE: the file's first line (its header) is empty.
starts_empty() { [ "$(head -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ]; }

# Screens taken at a notice go here, where a run as another user may write too.
snaps=$work/snaps
mkdir -m 1777 "$snaps"

# notice_shown A.png B.png: the screens at a failure notice and after its key differ (without
# the notice the key would have gone to the waiting menu, and both show that menu).
notice_shown() {
  cmp -s "$1" "$2" && fail "no notice was shown (keys: $keys_shown)"
  rm -f "$1" "$2"
}

# --- Saving the default set, byte for byte; loading it back; name and header kept.
mkdir "$work/save" && cd "$work/save" || exit 1
run "{Space}11nozzle{Enter}ntcn{Enter}q~"
cmp -s nozzle.SOP "$work/default.expected" ||
  fail "the saved default set differs: $(cmp nozzle.SOP "$work/default.expected")"
run "{Space}3130{Enter}{Esc}12{Enter}q~"
is ThroatDiameter 27
is ExitDiameter 31.27082
run "{Space}12{Enter}1{Enter}y{Enter}q~"
cmp -s nozzle.SOP "$work/default.expected" || fail "the loaded name and header were not offered"
[ "$(ls -A | wc -l)" -eq 1 ] || fail "saving left other files: $(ls -A)"

# --- Edited labels still load; a 10-degree file draws along its cone, over-expanded or not
# by the ambient pressure set before.
awk 'NR > 2 && NR % 2 == 1 { print "edited label\r"; next } { print }' nozzle.SOP >edited.SOP
with_value 14 10.00000 >ten.SOP
run "{Space}3130{Enter}{Esc}12{Enter}q~" # EDITED, NOZZLE on row 1, TEN on row 2
is ThroatDiameter 27
run "{Space}3130{Enter}{Esc}12{Down}{Enter}{Snap $work/ten.png}q~"
is ThroatDiameter 27
is HalfAngle 10
is SinHalfAngle 0.17364818
is TangentX 8.682409
is OverExpanded 1
run "{Space}230.01{Enter}{Esc}12{Down}{Enter}q~"
is HalfAngle 10
is OverExpanded 0
is AmbientPressure 10000
run "{Space}{Snap $work/default.png}~"
cmp -s "$work/ten.png" "$work/default.png" && fail "the 10-degree file draws the default picture"
# A half-angle below the menu's bound of 0.1 loads as the file holds it and draws its own cone.
with_value 14 0.05000 >narrow.SOP
run "{Space}{Snap $work/narrow.png}~" --load narrow.SOP
is HalfAngle 0.05
run "{Space}320.05{Enter}{Esc}{Snap $work/raised.png}~"
is HalfAngle 0.1
cmp -s "$work/narrow.png" "$work/raised.png" && fail "the 0.05-degree file draws the 0.1 cone"
rm -f narrow.SOP "$work/narrow.png" "$work/raised.png"

# --- --load and --save round trips.
"$bin" --report --load ten.SOP --save copy.SOP --comment "тест" >"$out" 2>"$err" ||
  fail "--load/--save: $(cat "$err")"
is OverExpanded 1
"$bin" --report --load copy.SOP --set AmbientPressure=10000 --save copy2.SOP >"$out" 2>"$err" ||
  fail "--load/--set/--save: $(cat "$err")"
is OverExpanded 0
is HalfAngle 10
starts_empty copy2.SOP || fail "--save without --comment wrote a header"
"$bin" --report --load nozzle.SOP --save again.SOP --comment "тест" >/dev/null 2>"$err" ||
  fail "--load/--save of the default: $(cat "$err")"
cmp -s again.SOP "$work/default.expected" || fail "--load/--save does not round-trip"
# A comment beyond code page 866 or over two lines is written as far as the header holds it,
# and standard error says what was lost.
"$bin" --report --save euro.SOP --comment "5 € ok" >/dev/null 2>"$err" || fail "--comment €"
[ "$(head -n 1 euro.SOP)" = $'5 ? ok\r' ] || fail "--comment €: header $(head -n 1 euro.SOP)"
grep -q 'code page 866 cannot hold' "$err" || fail "--comment €: nothing said: $(cat "$err")"
"$bin" --report --save two.SOP --comment $'one\r\ntwo' >/dev/null 2>"$err" || fail "--comment CR LF"
[ "$(head -n 1 two.SOP)" = $'one\r' ] && [ "$(sed -n 2p two.SOP)" = $'  0\r' ] ||
  fail "--comment CR LF: $(head -n 2 two.SOP)"
grep -q 'line break' "$err" || fail "--comment CR LF: nothing said: $(cat "$err")"
grep -q 'cannot hold' "$err" && fail "--comment CR LF: a loss reported that did not happen"
"$bin" --report --save plain.SOP --comment "тест ?" >/dev/null 2>"$err" || fail "--comment plain"
[ -s "$err" ] && fail "--comment plain: $(cat "$err")"
rm -f euro.SOP two.SOP plain.SOP
run "{Space}1q~" --load ten.SOP
is HalfAngle 10
"$bin" --save x.SOP 2>"$err"
[ $? -eq 2 ] && [ ! -e x.SOP ] || fail "--save without --report was not refused"

# --- The exit question: 0 ends at once, 1 saves and goes on, anything else shows the menu.
cd "$work" && mkdir exit && cd exit || exit 1
run "{Space}{Ctrl+Z}0" # ends at once: the script has no key left over
is AmbientPressure 100000
run "{Space}{Ctrl+Z}1saved{Enter}{Enter}q230.2{Enter}{Esc}~"
[ -f saved.SOP ] || fail "the exit question's 1 saved nothing"
is AmbientPressure 200000
run "{Space}{Ctrl+Z}xq230.2{Enter}{Esc}~"
is AmbientPressure 200000
run "{Space}130"
is AmbientPressure 100000

# --- Output onto an existing file: "n" keeps it and asks the name again, "y" replaces it.
printf 'keep me\r\n' >old.SOP
run "{Space}11old{Enter}n{Esc}q~"
[ "$(cat old.SOP)" = $'keep me\r' ] || fail "'n' changed the existing file"
run "{Space}11old{Enter}n{Enter}y{Enter}q~"
starts_empty old.SOP || fail "'y' did not replace the existing file"

# --- "Another file": n goes straight to the dialog; y saves first like item 1.
run "{Space}3130{Enter}{Esc}14n{Enter}q~" # OLD, SAVED
is ThroatDiameter 27
run "{Space}3130{Enter}{Esc}14yfresh{Enter}{Enter}q~" # FRESH, OLD / SAVED
[ -f fresh.SOP ] || fail "'Another file' answered y did not save"
is ThroatDiameter 30
cp old.SOP "$work/old.before"
run "{Space}3131{Enter}{Esc}14y{Enter}q~" # an empty name: back to the menu, nothing loaded
is ThroatDiameter 31
run "{Space}3131{Enter}{Esc}14yold{Enter}n{Esc}q~"
is ThroatDiameter 31
cmp -s old.SOP "$work/old.before" || fail "'Another file' replaced a file after 'n'"
run "{Space}3131{Enter}{Esc}14{Esc}q~"
is ThroatDiameter 31

# --- The dialog: order, lower-case names, "..", Tab, Esc, paging past three rows.
cd "$work" && mkdir dialog && cd dialog || exit 1
throat=20 # all below the default exit diameter, which a throat may not exceed
for n in a b c d e f g h; do
  with_value 4 "$throat.00000" >"$n.sop"
  throat=$((throat + 1))
done
mv a.sop A.SOP
mkdir sub .hidden
with_value 4 17.00000 >sub/inner.sop
run "{Space}12{Enter}q~"
is ThroatDiameter 20 # A
run "{Space}12{Right}{Down}{Enter}q~"
is ThroatDiameter 23 # D
run "{Space}12{Down}{Down}{Down}{Enter}q~"
is ThroatDiameter 26 # G on the fourth row: the listing paged on
run "{Space}12{Down}{Down}{Down}{Down}{Up}{Up}{Up}{Enter}q~"
is ThroatDiameter 20 # back on the first row
run "{Space}12{Esc}q~"
is ThroatDiameter 27
run "{Space}12{Tab}{Right}{Enter}{Tab}{Enter}q~"
is ThroatDiameter 17 # SUB is right of ".."; the hidden directory is not listed
run "{Space}12{Tab}{Tab}{Enter}q~"
is ThroatDiameter 20

# --- Files that cannot be read: a notice, and the set in effect stays.
cd "$work" && mkdir fail && cd fail || exit 1
cp "$work/default.expected" good.SOP
head -c 300 good.SOP >trunc.SOP
with_value 4 2x7 >garbled.SOP
with_value 14 0 >zero.SOP
run "{Space}3130{Enter}{Esc}12{Enter}{Snap $snaps/a.png}9{Snap $snaps/b.png}q~" # GARBLED
notice_shown "$snaps/a.png" "$snaps/b.png"
is ThroatDiameter 30
run "{Space}3130{Enter}{Esc}12{Down}{Enter}{Snap $snaps/a.png}9{Snap $snaps/b.png}q~" # TRUNC
notice_shown "$snaps/a.png" "$snaps/b.png"
is ThroatDiameter 30
run "{Space}3130{Enter}{Esc}12{Down}{Right}{Enter}{Snap $snaps/a.png}9{Snap $snaps/b.png}q~"
notice_shown "$snaps/a.png" "$snaps/b.png"
is HalfAngle 2.5
for f in trunc garbled zero missing; do
  "$bin" --report --load $f.SOP >"$out" 2>"$err"
  [ $? -eq 2 ] || fail "--load $f.SOP did not end with status 2"
  [ -s "$err" ] || fail "--load $f.SOP gave no reason"
done
# A pipe with no writer is refused at once, not waited on.
mkfifo fifo.SOP
timeout 10 "$bin" --report --load fifo.SOP >"$out" 2>"$err"
[ $? -eq 2 ] || fail "--load fifo.SOP did not end with status 2"
grep -q "Not a regular file" "$err" || fail "--load fifo.SOP: $(cat "$err")"

# --- Files that cannot be written: a notice, an existing file intact, nothing left behind.
ln -s /dev/full full.SOP
run "{Space}11full{Enter}y{Enter}{Snap $snaps/a.png}9{Snap $snaps/b.png}q~"
notice_shown "$snaps/a.png" "$snaps/b.png"
[ -L full.SOP ] && [ -c /dev/full ] || fail "saving onto /dev/full replaced the link or the device"
"$bin" --report --save full.SOP >/dev/null 2>"$err" && fail "--save onto /dev/full succeeded"
mkdir ro && cp good.SOP ro/keep.SOP && chmod 555 ro
if [ "$(id -u)" -eq 0 ]; then
  # Permissions do not stop root: the program runs as nobody in the read-only directory.
  chmod 755 "$work" "$work/fail"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
cd ro || exit 1
run "{Space}11keep{Enter}y{Enter}{Snap $snaps/a.png}9{Snap $snaps/b.png}q~"
notice_shown "$snaps/a.png" "$snaps/b.png"
cmp -s keep.SOP ../good.SOP || fail "a failed save damaged the existing file"
run "{Space}11new{Enter}{Enter}{Snap $snaps/a.png}9{Snap $snaps/b.png}q~"
notice_shown "$snaps/a.png" "$snaps/b.png"
[ "$(ls -A | wc -l)" -eq 1 ] || fail "a failed save left files behind: $(ls -A)"
as=()
cd .. || exit 1

# --- Names and headers take printable characters only: Tab and line feed typed into them are
# left out, so the header stays one line and the program loads its own file again.
cd "$work" && mkdir controls && cd controls || exit 1
run "{Space}11C{Tab}J{Enter}ab{Ctrl+J}  0{Ctrl+J}EOF{Tab}{Enter}q~"
[ -f CJ.SOP ] || fail "the name with a Tab was not saved as CJ.SOP: $(ls | od -c | head -3)"
expected_default | LC_ALL=C sed "1s/.*/$(printf '%s' "фи  0УЩА" | iconv -f UTF-8 -t CP866)\r/" >header.expected
cmp -s CJ.SOP header.expected || fail "the header took control characters: $(head -c 40 CJ.SOP | od -c)"
run "{Space}3130{Enter}{Esc}12{Enter}q~"
is ThroatDiameter 27

# --- Names: typed in Cyrillic in the Russian input mode, written as UTF-8; a name outside
# the code page is listed with a stand-in and still opens.
cd "$work" && mkdir names && cd names || exit 1
run "{Space}11{Ctrl+A}yjc{Enter}{Enter}q~"
[ -f "нос.SOP" ] || fail "the Cyrillic name was not written as UTF-8: $(ls)"
with_value 4 25.00000 >"café.SOP"
run "{Space}12{Right}{Enter}q~" # CAF? first, нос second
is ThroatDiameter 27
run "{Space}12{Enter}q~"
is ThroatDiameter 25

finish "file menu dialogues"
