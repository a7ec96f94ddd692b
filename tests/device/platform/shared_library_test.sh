#!/usr/bin/env bash
# The window's and the printer's libraries are opened only when the window or the printer is
# used: a headless run, a report and an export never load SDL, cairo or CUPS (and the dozens of
# libraries they pull in), which would otherwise take most of their start. The dynamic
# linker's own trace (LD_DEBUG=files) names every library it loads.
source "$(dirname "$0")/../../support/script_common.sh" "$1"

loaded() { grep -oE 'file=(libSDL2[^ ]*|libcairo[^ ]*|libcups[^ ]*)' "$1" | sort -u | tr '\n' ' '; }

while IFS='|' read -r what args; do
  # shellcheck disable=SC2086
  LD_DEBUG=files "$bin" $args >out.txt 2>trace.txt || fail "$what: exit status $?"
  [ -z "$(loaded trace.txt)" ] || fail "$what loads $(loaded trace.txt)"
done <<'CASES'
a headless screenshot|--headless --keys {Enter} --screenshot shot.png
a report|--report
an export|--export out.DXF
CASES

# Without a printer the sheets go into a PDF drawn by cairo: the printer's libraries are
# opened then, and the file is written.
CUPS_SERVER=/nonexistent/cups.sock LD_DEBUG=files "$bin" --headless \
  --keys '1519{Enter}{Enter}{Enter}' NOZZLE >out.txt 2>trace.txt || fail "printing: exit status $?"
[[ $(loaded trace.txt) == *libcairo* ]] || fail "printing did not open cairo: $(loaded trace.txt)"
[ -s nozzle.pdf ] || fail "printing without a printer wrote no PDF"

finish shared_library_test
