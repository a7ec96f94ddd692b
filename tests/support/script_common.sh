# Sourced by the scripted tests with the program under test as its argument: the program's
# absolute path in $bin, a fresh working directory ($work, the current directory, removed at
# exit) so that whatever the program leaves behind is its own, and failure counting.
bin=$(realpath "$1")
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# fail MESSAGE...: reports one failed check and goes on with the next.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# finish NAME: ends the test, with status 1 when any check failed.
finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$1: $failures failure(s)"
    exit 1
  fi
  echo "$1: all passed"
  exit 0
}
