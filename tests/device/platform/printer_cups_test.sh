#!/usr/bin/env bash
# Printing through a real print system: a private cupsd (its own configuration and spool in a
# temporary folder, a private socket, run in the foreground and stopped by its process id)
# with a PDF-writing queue (cups-pdf, A4 default media) as the default destination. The
# default nozzle is printed through the menus of a headless run, at scale 1 (one sheet) and at
# scale 2 (2 x 2 sheets), and the jobs are checked: one per sheet, titled "Ferlak", each one A4
# page; 50 mm of the drawing measure 50 mm on paper; the sheets meet along their edges. A
# refused "Листов" prints nothing and a smaller count that many sheets; LPDEST picks another
# queue whose A5 media sets the paper, lpoptions -d and its media choice (A6) likewise. Then
# the same prints with no printer give the PDF file with the same pages, and the turned
# drawing lies across the sheets; so does a print to a queue that refuses jobs.
#
# cups-pdf reads its settings from a fixed place in the system's configuration folder; the
# test's settings (output into the temporary folder) are mounted over that file in a mount
# namespace of cupsd's own, so the system's files are never changed. Needs root (cupsd's
# backends and the mount); elsewhere the test is skipped.
# Usage: printer_cups_test.sh PATH_TO_NOZZLE
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../support/script_common.sh" "$1"

skip() {
  echo "SKIPPED: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "the private cupsd needs root"
for tool in /usr/sbin/cupsd /usr/sbin/lpadmin lpstat pdfinfo pdftoppm python3 unshare; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$ppd" ] && [ -x /usr/lib/cups/backend/cups-pdf ] || skip "cups-pdf is not installed"
unshare -m true 2>/dev/null || skip "no mount namespace for cupsd"

# cupsd's filters run as the lp user and must reach the spool through every folder above it.
chmod 755 "$work"
cups=$work/cups
mkdir -p "$cups"/{etc,spool,tmp,cache,state,log,out,pdfspool,home}
# The filters (as lp) write into TempDir, the backend (as root) into out.
chmod 1777 "$cups/tmp" "$cups/out"
cat >"$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
RequestRoot $cups/spool
TempDir $cups/tmp
CacheDir $cups/cache
StateDir $cups/state
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
Printcap $cups/state/printcap
SystemGroup root
EOF
cat >"$cups/etc/cupsd.conf" <<EOF
Listen $cups/cups.sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
# Label 1 puts the job number into every file name, so no job overwrites another; the log
# stays in the temporary folder too.
cat >"$cups/cups-pdf.conf" <<EOF
Out $cups/out
Spool $cups/pdfspool
Log $cups/log
Label 1
Grp root
AnonUser root
EOF

# cupsd_log: the end of the private server's logs, for a failure that needs them.
cupsd_log() { tail -n 15 "$cups/log/cupsd.out" "$cups/log/error_log" 2>/dev/null; }

cupsd_pid=
stop_cupsd() {
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
  cupsd_pid=
}
trap 'stop_cupsd; rm -rf "$work"' EXIT
# unshare and sh exec, so the process id is cupsd's own.
unshare -m --propagation private sh -c \
  "mount --bind '$cups/cups-pdf.conf' /etc/cups/cups-pdf.conf &&
   exec /usr/sbin/cupsd -f -c '$cups/etc/cupsd.conf' -s '$cups/etc/cups-files.conf'" \
  >"$cups/log/cupsd.out" 2>&1 &
cupsd_pid=$!

# The clients (lpadmin, lpstat and the program) talk to the private server only and read no
# lpoptions of the machine's or the user's.
export CUPS_SERVER=$cups/cups.sock CUPS_SERVERROOT=$cups/etc HOME=$cups/home
unset LPDEST PRINTER
for _ in $(seq 100); do
  lpstat -r >/dev/null 2>&1 && break
  sleep 0.1
done
lpstat -r >/dev/null 2>&1 || {
  fail "the private cupsd did not start"
  cupsd_log
  finish printer_cups_test
}
# add_queue NAME PAGESIZE: a cups-pdf queue with that default media. lpadmin warns that
# printer drivers are deprecated; any other word of its is a failure, shown with the logs.
# A server still busy starting on a loaded machine gets two more tries.
add_queue() {
  for _ in 1 2 3; do
    /usr/sbin/lpadmin -p "$1" -E -v cups-pdf:/ -P "$ppd" -o PageSize="$2" \
      2>"$work/lpadmin.err" && return 0
    sleep 1
  done
  fail "lpadmin could not add the queue $1: $(grep -v deprecated "$work/lpadmin.err")"
  cupsd_log
  finish printer_cups_test
}

queue=nozzle-pdf
add_queue "$queue" A4
/usr/sbin/lpadmin -d "$queue" || fail "lpadmin could not make the queue the default"
[ "$(lpstat -d)" = "system default destination: $queue" ] || fail "default: $(lpstat -d)"

# print KEYS_IN_THE_DIALOG: the default nozzle through the menus: the help screen, main item 1
# (file menu), 5 (printer/export), 1 (print), the dialog's own keys, then 9 (print), Enter at
# the thickness choice, the pass offset and the "Листов" prompt; a blank for a notice.
print() {
  timeout 120 "$bin" --headless --keys "{Space}151$1" >"$work/out" 2>&1 ||
    fail "the print run '$1' failed: $(head -c 300 "$work/out")"
}

# The print system's record of finished jobs: one line per job with its page count and name.
jobs_log() { grep -s ' total ' "$cups/log/page_log"; }

# jobs_done N: waits until N jobs are finished and their PDF files written.
jobs_done() {
  for _ in $(seq 600); do
    [ "$(jobs_log | wc -l)" -ge "$1" ] && [ -z "$(lpstat -o "$queue" 2>/dev/null)" ] &&
      [ "$(find "$cups/out" -name '*.pdf' | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

print "9{Enter}{Enter}{Enter}"
jobs_done 1 || fail "the scale-1 print gave no finished job"
print "32{Enter}9{Enter}{Enter}{Enter}"
jobs_done 5 || fail "the scale-2 print did not finish four more jobs"
# In printing order: by the job number in the file's name.
mapfile -t pages < <(find "$cups/out" -name '*.pdf' |
  sed 's/.*job_\([0-9]*\).*/\1 &/' | sort -n | cut -d' ' -f2-)
[ "${#pages[@]}" -eq 5 ] || fail "${#pages[@]} PDF files for 5 sheets: ${pages[*]}"
# page_log: queue user job [date zone] total PAGES billing host NAME media sides
jobs_log | awk '$7 != 1 || $10 != "Ferlak" { bad = 1; print "FAIL: job " $3 ": " $0 }
                END { exit bad }' || fail "a job was not one page named Ferlak"
[ "$(jobs_log | wc -l)" -eq 5 ] || fail "$(jobs_log | wc -l) jobs for 5 sheets"
grep -q 'Permission denied\|filter errors' "$cups/log/error_log" &&
  fail "cupsd: $(grep -m1 'Permission denied\|filter errors' "$cups/log/error_log")"

# The "Листов" answer: a refusal prints nothing, a smaller count that many sheets.
submitted() { lpstat -W all -o "$queue" | wc -l; }
print "9{Enter}{Enter}{Esc}"
[ "$(submitted)" -eq 5 ] || fail "a refused sheet count printed: $(submitted) jobs"
print "32{Enter}9{Enter}{Enter}3{Enter}"
[ "$(submitted)" -eq 8 ] || fail "three of the four sheets gave $(($(submitted) - 5)) jobs"
jobs_done 8 || fail "the three sheets did not finish"

# LPDEST chooses another printer, whose default media (A5 here) sets the paper and cuts the
# sheet to its printable area: 148 x 210 mm, so the picture needs 2 x 2 sheets.
add_queue nozzle-a5 A5
LPDEST=nozzle-a5 print "9{Enter}{Enter}{Enter}"
[ "$(lpstat -W all -o nozzle-a5 | wc -l)" -eq 4 ] ||
  fail "LPDEST: $(lpstat -W all -o nozzle-a5 | wc -l) jobs on the A5 queue, not 4"
jobs_done 12 || fail "the A5 sheets did not finish"
for f in $(find "$cups/out" -name '*.pdf' -newer "$cups/log/cupsd.out" | sort); do
  case " ${pages[*]} " in *" $f "*) continue ;; esac
  pdfinfo "$f" | grep -q '^Page size:.*(A5)' && a5=$((${a5:-0} + 1))
done
[ "${a5:-0}" -eq 4 ] || fail "${a5:-0} A5 pages, not 4"

# lpoptions -d chooses the default too, and its media choice (A6) sets the paper and goes with
# every job: 105 x 148 mm, 2 x 2 sheets again.
lpoptions -d nozzle-a5 -o media=iso_a6_105x148mm >/dev/null || fail "lpoptions failed"
print "9{Enter}{Enter}{Enter}"
[ "$(lpstat -W all -o nozzle-a5 | wc -l)" -eq 8 ] ||
  fail "lpoptions: $(($(lpstat -W all -o nozzle-a5 | wc -l) - 4)) jobs on the A6 paper, not 4"
jobs_done 16 || fail "the A6 sheets did not finish"
a6=0
for f in $(find "$cups/out" -name '*.pdf'); do
  pdfinfo "$f" | grep -qE '^Page size: +297(\.[0-9]+)? x 419(\.[0-9]+)? pts' && a6=$((a6 + 1))
done
[ "$a6" -eq 4 ] || fail "$a6 A6 pages, not 4"
lpoptions -x nozzle-a5 >/dev/null

# A queue that refuses jobs: the sheets go to nozzle.pdf here instead.
/usr/sbin/cupsreject nozzle-pdf || fail "cupsreject failed"
LPDEST=nozzle-pdf print "9{Enter}{Enter}{Enter}{Space}"
[ "$(submitted)" -eq 8 ] || fail "a refusing queue took a job"
[ "$(pdfinfo nozzle.pdf 2>/dev/null | awk '/^Pages:/ { print $2 }')" = 1 ] ||
  fail "a refused job did not give nozzle.pdf with its sheet"
rm -f nozzle.pdf

# Without a printer: no server, and the sheets become the pages of nozzle.pdf here.
stop_cupsd
export CUPS_SERVER=$cups/none.sock
print "9{Enter}{Enter}{Enter}{Space}"
mv nozzle.pdf scale1.pdf 2>/dev/null || fail "no nozzle.pdf without a printer"
print "32{Enter}9{Enter}{Enter}{Enter}{Space}"
[ -f nozzle.pdf ] || fail "no nozzle.pdf for the scale-2 print without a printer"
[ "$(ls "$work" | grep -c '^nozzle\.pdf\.')" -eq 0 ] || fail "a temporary file was left behind"
cp nozzle.pdf scale2.pdf
# The orientation switch turns the drawing: 265 mm across now, 186.8 down.
print "69{Enter}{Enter}{Enter}{Space}"
[ "$(pdfinfo nozzle.pdf | awk '/^Pages:/ { print $2 }')" = 2 ] ||
  fail "the turned drawing is not on two sheets"

# PRINTER_TEST_KEEP=DIR keeps the pages for a look.
[ -n "${PRINTER_TEST_KEEP:-}" ] && cp "$cups"/out/*.pdf scale1.pdf scale2.pdf nozzle.pdf "$PRINTER_TEST_KEEP"
python3 "$here/printer_pages.py" "${pages[@]}" -- scale1.pdf scale2.pdf nozzle.pdf ||
  fail "the pages do not measure up"
finish printer_cups_test
