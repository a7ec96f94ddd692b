#!/usr/bin/env bash
# Checks that every C++ file under src, tests, bench and tools is formatted by the repository's
# .clang-format and marks its sections in the house style; names each file that differs and
# exits 1 when one does. Fix the format with
#   clang-format -i FILE...
#   tools/check_format.sh [SOURCE_ROOT]
set -uo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
mapfile -t files < <(find src tests bench tools -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
status=0
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "check_format: files differ from .clang-format (run clang-format -i on them)"
  status=1
fi
# Sections are marked by one line "// [Name]"; rulers of any length ("// ----", "//=====",
# "// ***") and "[SECTION]" tags are the old style.
ruler='^[[:space:]]*(/{5,}|//+[[:space:]]*(-{3,}|={3,}|\*{3,}|_{3,}|~{3,}|#{3,}|\[SECTION\]))'
if grep -HnE "$ruler" "${files[@]}"; then
  echo "check_format: use one-line section markers \"// [Name]\" (see CONVENTIONS.md)"
  status=1
fi
[ $status -eq 0 ] && echo "check_format: ${#files[@]} files follow .clang-format"
exit $status
