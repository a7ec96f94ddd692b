#!/usr/bin/env bash
# Checks that every C++ file under src, tests, bench and tools is formatted by the repository's
# .clang-format; names each file that differs and exits 1 when one does. Fix with
#   clang-format -i FILE...
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
mapfile -t files < <(find src tests bench tools -name '*.cpp' -o -name '*.h' | sort)
status=0
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "check_format: files differ from .clang-format (run clang-format -i on them)"
  status=1
fi
# Sections are marked by one line "// [Name]"; rulers and "[SECTION]" tags are the old style.
if grep -nE '^// (-{20,}|={20,}|\[SECTION\])' "${files[@]}"; then
  echo "check_format: use one-line section markers \"// [Name]\" (see CONVENTIONS.md)"
  status=1
fi
[ $status -eq 0 ] && echo "check_format: ${#files[@]} files follow .clang-format"
exit $status
