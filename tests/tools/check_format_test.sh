#!/usr/bin/env bash
# The format check: the real tree passes, and a small tree with a misformatted file or a
# section ruler of any length fails naming the offending file.
here=$(dirname "$(realpath "$0")")
source "$here/../support/script_common.sh"
checker="$here/../../tools/check_format.sh"

"$checker" "$here/../.." >/dev/null || fail "the source tree breaks its own format rule"

# make_tree: a minimal tree that keeps the rule, with a marker in the house style.
make_tree() {
  rm -rf tree
  mkdir -p tree/src/base
  cp "$here/../../.clang-format" tree/
  printf '%s\n' '// [Numbers]' 'int One();' >tree/src/base/a.h
}
make_tree
"$checker" tree >/dev/null || fail "a tree that keeps the rule is refused"

while IFS= read -r line; do
  make_tree
  printf '%s\n' "$line" 'int Two();' >>tree/src/base/a.h
  out=$("$checker" tree 2>&1)
  status=$?
  [ $status -eq 1 ] || fail "'$line': status $status, expected 1"
  grep -q "src/base/a.h" <<<"$out" || fail "'$line' is not named: $out"
done <<'CASES'
// ---- a short ruler before a section
// ------------------------------------------------------------------------------------------
//=====
// *** stars
  // --- an indented ruler
//////////
// [SECTION] the old tag
int   Three();
CASES

finish check_format_test
