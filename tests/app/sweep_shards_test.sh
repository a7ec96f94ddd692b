#!/usr/bin/env bash
# Runs the program ($1) with --sweep: the rows of a small grid against separate --report runs of
# the same sets, a refused row, the same bytes at 1, 3 and all threads, the grid in 4 shards
# through GNU parallel joined back byte for byte, and output that cannot be written.
set -u
source "$(dirname "$0")/../support/script_common.sh" "$1"
python=/usr/bin/python3

# Every figure of each row equals the line of the same name in a --report of the row's set.
"$bin" --sweep AmbientPressure=150000,350000,450000,0 --sweep NozzleLength=40:61:2 \
  --out grid.csv || fail "--sweep exited $?"
awk -F, 'NR > 1 { print $2, $3 }' grid.csv >sets.txt
[ "$(wc -l <sets.txt)" = 8 ] || fail "8 rows expected, got $(wc -l <sets.txt)"
row=0
while read -r ambient length; do
  row=$((row + 1))
  [ "$ambient" = 0 ] && continue
  "$bin" --report --set AmbientPressure="$ambient" --set NozzleLength="$length" \
    >"report$row.txt" || fail "--report of row $row exited $?"
done <sets.txt
"$python" - grid.csv <<'PY' || fail "rows differ from their reports"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
bad = 0
for row in rows:
    i = int(row["index"])
    if row["swept_AmbientPressure"] == "0":
        figures = [k for k in row if k not in ("index", "refused") and not k.startswith("swept_")]
        if any(row[k] for k in figures) or "Ambient pressure must be above zero" not in row["refused"]:
            print("refused row", i, "is not empty with its reason"); bad += 1
        continue
    report = {}
    for line in open("report%d.txt" % i, encoding="utf-8"):
        parts = line.split()
        if len(parts) == 2: report[parts[0]] = parts[1]
    checked = 0
    for name, value in row.items():
        if name in ("index", "refused") or name.startswith("swept_"): continue
        if report.get(name, "") != value:
            print("row", i, name, repr(value), "report", repr(report.get(name))); bad += 1
        checked += 1
    if checked < 60 or row["refused"]: print("row", i, "checked", checked); bad += 1
sys.exit(1 if bad else 0)
PY

# The same bytes whatever the number of threads, over several blocks of rows.
grid=(--sweep AmbientPressure=100000:450000:150 --sweep HalfAngle=1,2.5,8,95)
"$bin" "${grid[@]}" --threads 1 --out one.csv || fail "--threads 1 exited $?"
"$bin" "${grid[@]}" --threads 3 --out three.csv || fail "--threads 3 exited $?"
"$bin" "${grid[@]}" >all.csv || fail "all threads exited $?"
cmp -s one.csv three.csv || fail "1 and 3 threads differ"
cmp -s one.csv all.csv || fail "1 thread and all threads differ"
[ "$(wc -l <one.csv)" = 601 ] || fail "601 lines expected"

# Four shards, run by GNU parallel, joined in shard order or by their index.
# (-q passes each argument to the program as it stands.)
if command -v parallel >/dev/null; then
  parallel --will-cite -q -j 4 "$bin" "${grid[@]}" --threads 2 --shard {}/4 --out part{}.csv \
    ::: 1 2 3 4 || fail "parallel exited $?"
else
  echo "GNU parallel is not installed (tools/setup.sh installs it): the shards run in turn"
  for k in 1 2 3 4; do
    "$bin" "${grid[@]}" --threads 2 --shard "$k/4" --out "part$k.csv" || fail "shard $k: $?"
  done
fi
cat part1.csv part2.csv part3.csv part4.csv | cmp -s - one.csv || fail "shards joined by cat"
cat part4.csv part2.csv part1.csv part3.csv | sort -t, -k1,1n | cmp -s - one.csv ||
  fail "shards joined by sort -n"
[ "$(head -n 1 part2.csv | cut -d, -f1)" = 151 ] || fail "shard 2 does not start at row 151"

# Output that cannot be written fails the run and leaves no file behind.
"$bin" --sweep HalfAngle=1,2 --out missing/dir.csv 2>err.txt && fail "a missing directory"
grep -q 'nozzle: --out missing/dir.csv' err.txt || fail "no reason for the missing directory"
echo old >kept.csv
"$bin" --sweep HalfAngle=1,2 >/dev/full 2>err.txt && fail "a full standard output"
[ "$(cat kept.csv)" = old ] || fail "an unrelated file changed"
[ "$(ls -A | grep -c '^\.')" = 0 ] || fail "a temporary file was left: $(ls -A)"

finish sweep_shards_test
