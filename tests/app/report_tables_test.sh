#!/usr/bin/env bash
# Runs the program ($1) in report mode for the exact-theory block, --stations and --contour:
# the earlier report lines stay byte for byte (tests/golden/report), the tables are read back by
# Python's csv module.
set -u
golden=$(realpath "$(dirname "$0")/../golden/report")
source "$(dirname "$0")/../support/script_common.sh" "$1"
python=/usr/bin/python3

# same_head GOLDEN ARGS...: the report's lines up to the bisection steps equal the golden file,
# and a blank line and the exact-theory block follow.
same_head() {
  local file=$1
  shift
  "$bin" --report "$@" >out.txt 2>err.txt || fail "--report $* exited $?"
  local n
  n=$(wc -l <"$golden/$file")
  head -n "$n" out.txt | cmp -s - "$golden/$file" || fail "--report $*: lines changed against $file"
  [ "$(sed -n "$((n + 1))p" out.txt)" = "" ] || fail "--report $*: no blank line before the block"
  sed -n "$((n + 2))p" out.txt | grep -q '^AreaRatio ' || fail "--report $*: no block after it"
}
same_head default.txt
same_head ambient-0.2mpa.txt --set AmbientPressure=200000
same_head contour-only.txt --set ShowResults=0

# value NAME ARGS...: the value of one "Name value" line of the report.
value() {
  local name=$1
  shift
  "$bin" --report "$@" | awk -v n="$name" '$1 == n { print $2 }'
}
[ "$(value FlowRegime)" = underexpanded ] || fail "default regime $(value FlowRegime)"
[ "$(value FlowRegime --set AmbientPressure=200000)" = overexpanded ] || fail "0.2 MPa regime"
[ "$(value FlowRegime --set AmbientPressure=350000)" = shock-inside ] || fail "0.35 MPa regime"
[ "$(value FlowRegime --set AmbientPressure=450000)" = subsonic ] || fail "0.45 MPa regime"
[ "$(value SeparationLikely --set AmbientPressure=450000)" = 0 ] || fail "subsonic separation"
[ -z "$(value ShockX)" ] || fail "ShockX printed without a shock"
shock=$(value ShockX --set AmbientPressure=350000)
awk -v x="$shock" 'BEGIN { exit !(x > 0 && x < 50) }' || fail "ShockX '$shock' outside the nozzle"
# The boundaries the program prints put each regime on its side.
bound=$(value ShockAtExitAmbient)
below=$(awk -v b="$bound" 'BEGIN { printf "%.3f", b * 0.9999 }')
above=$(awk -v b="$bound" 'BEGIN { printf "%.3f", b * 1.0001 }')
[ "$(value FlowRegime --set AmbientPressure="$below")" = overexpanded ] || fail "below $bound"
[ "$(value FlowRegime --set AmbientPressure="$above")" = shock-inside ] || fail "above $bound"
"$bin" --report --set AmbientPressure=350000 | grep -qiwE "nan|inf" && fail "nan or inf printed"

# The tables, read as a spreadsheet would: header, rows, every cell a number.
check_csv() {
  local file=$1 rows=$2 columns=$3
  "$python" - "$file" "$rows" "$columns" <<'EOF' || fail "$file: $(cat py.txt)"
import csv, math, sys
name, rows, columns = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(name, newline="") as f:
    table = list(csv.reader(f))
out = open("py.txt", "w")
header, body = table[0], table[1:]
if len(header) != columns or any(not h or h[0].isdigit() for h in header):
    out.write("header %r" % header); sys.exit(1)
if len(body) != rows:
    out.write("%d rows, expected %d" % (len(body), rows)); sys.exit(1)
for row in body:
    if len(row) != columns or not all(math.isfinite(float(c)) for c in row):
        out.write("row %r" % row); sys.exit(1)
EOF
}
"$bin" --stations st.csv --contour co.csv >out.txt 2>err.txt || fail "tables exited $?"
[ -s out.txt ] && fail "tables without --report printed: $(head -c 200 out.txt)"
check_csv st.csv 100 12
check_csv co.csv 30 2
"$bin" --stations st.csv --set GraphPoints=7 || fail "--stations with 7 points"
check_csv st.csv 7 12
"$bin" --stations - --set GraphPoints=12 >st.csv || fail "--stations -"
check_csv st.csv 12 12
"$bin" --contour - >co.csv || fail "--contour -"
check_csv co.csv 30 2
# The last station is at the ambient pressure, the contour ends at the exit.
tail -1 st.csv | cut -d, -f4 | grep -qx 100000 || fail "last station: $(tail -1 st.csv)"
tail -1 co.csv | grep -qx "50,15.635412" || fail "contour end: $(tail -1 co.csv)"
# With --report the text goes to standard output and the tables to their files.
"$bin" --report --stations st2.csv >out.txt || fail "--report --stations"
grep -q '^FlowRegime ' out.txt || fail "--report --stations printed no report"
check_csv st2.csv 100 12

# Standard output carries one thing; a table that cannot be written fails the run.
"$bin" --report --stations - >out.txt 2>err.txt
[ $? -eq 2 ] || fail "--report with --stations - did not exit 2"
grep -q "standard output" err.txt || fail "no reason for the shared standard output"
"$bin" --stations - --contour - >out.txt 2>err.txt
[ $? -eq 2 ] || fail "two tables on standard output did not exit 2"
"$bin" --contour missing/dir/co.csv >out.txt 2>err.txt
[ $? -eq 1 ] || fail "an unwritable table did not fail the run"
grep -qF -- "--contour missing/dir/co.csv:" err.txt || fail "no reason: $(cat err.txt)"
"$bin" --stations /dev/full >out.txt 2>err.txt
[ $? -eq 1 ] || fail "a full disk did not fail --stations"
"$bin" --stations st.csv --set NozzleLength=-1 >out.txt 2>err.txt
[ $? -eq 2 ] || fail "a refused set wrote tables"

finish report_tables
