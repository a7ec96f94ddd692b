#!/usr/bin/env bash
# Accepts the outputs that golden-file checks left as tests/golden/**/NAME.actual: each one
# replaces its reference NAME. Run it after a test run whose output changes are meant, look at
# what it names (git diff --stat tests/golden), and commit the references.
set -euo pipefail
cd "$(dirname "$0")/.."
accepted=0
while IFS= read -r -d '' actual; do
  reference=${actual%.actual}
  mv -f "$actual" "$reference"
  echo "accepted $reference"
  accepted=$((accepted + 1))
done < <(find tests/golden -name '*.actual' -print0 2>/dev/null)
echo "accept_golden: $accepted reference(s) replaced"
