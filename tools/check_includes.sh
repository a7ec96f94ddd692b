#!/usr/bin/env bash
# Keeps the direction of includes between the source folders: app -> drawing -> view -> dialog ->
# device -> base, each folder including only itself and the folders below it, and platform headers (SDL, libpng, CUPS, cairo, Emscripten, POSIX) appear only in
# src/device.
# src/main.cpp, tests, benchmarks and tools may include any folder. Prints every violation
# and exits 1 when there is one.
#   tools/check_includes.sh [SOURCE_ROOT]
set -uo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

declare -A allowed=(
  [base]="base"
  [device]="base device"
  [dialog]="base device dialog"
  [view]="base device dialog view"
  [drawing]="base device dialog view drawing"
  [app]="base device drawing view dialog app"
)
platform='^(SDL|cups/|cairo|png\.h|emscripten|unistd\.h|fcntl\.h|dirent\.h|sys/|poll\.h|pwd\.h|dlfcn\.h)'

violations=0
report() {
  echo "$1: $2"
  violations=$((violations + 1))
}

for folder_path in src/*/; do
  folder=$(basename "$folder_path")
  if [ -z "${allowed[$folder]+set}" ]; then
    report "$folder_path" "a source folder without an include rule (add it to tools/check_includes.sh)"
    continue
  fi
  for file in "$folder_path"*.cpp "$folder_path"*.h; do
    [ -e "$file" ] || continue
    while IFS= read -r line; do
      if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z_]+)/ ]]; then
        target=${BASH_REMATCH[1]}
        [[ " ${allowed[$folder]} " == *" $target "* ]] ||
          report "$file" "$folder must not include $target: $line"
      elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^>]+)\> ]]; then
        header=${BASH_REMATCH[1]}
        [ "$folder" != device ] && [[ $header =~ $platform ]] &&
          report "$file" "only src/device includes platform headers: $line"
      fi
    done <"$file"
  done
done

if [ "$violations" -ne 0 ]; then
  echo "check_includes: $violations violation(s)"
  exit 1
fi
echo "check_includes: the include direction holds"
