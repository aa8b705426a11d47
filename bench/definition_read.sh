#!/usr/bin/env bash
# Time and peak memory of reading a gallery definition file, written with
# line breaks and on one line (as XML from other tools often is): 2,000 to
# 16,000 pictures, a root tag of 40,000 attributes, one setting given
# 100,000 times on one line. Each file is read by build/bench/definition_read
# in a process of its own under GNU time; printed are the file's size, the
# CPU seconds and the peak resident size.
#
#   bash bench/definition_read.sh      # needs build/bench/definition_read
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
READ=${DEFINITION_READ:-$ROOT/build/bench/definition_read}
[[ -x "$READ" ]] || { echo "definition_read not found at $READ (cmake --build build --target definition_read)" >&2; exit 1; }
command -v /usr/bin/time >/dev/null || { echo "GNU time (package time) is needed" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
MAKE="python3 $ROOT/bench/make_definition.py"

measure() {
  local name=$1 file=$2
  local size
  size=$(stat -c %s "$file")
  /usr/bin/time -f "%U %S %M" -o "$WORK/time" "$READ" "$file" >/dev/null
  read -r user sys peak <"$WORK/time"
  printf '%-28s %10d bytes %8.2f s CPU %8d KB peak\n' "$name" "$size" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$peak"
}

for n in 2000 4000 8000 16000; do
  for layout in lines oneline; do
    $MAKE pictures "$n" "$layout" "$WORK/p.gdf"
    measure "$n pictures, $layout" "$WORK/p.gdf"
  done
done
$MAKE attributes 40000 "$WORK/a.gdf"
measure "40000 attributes in one tag" "$WORK/a.gdf"
$MAKE repeats 100000 "$WORK/r.gdf"
measure "100000 repeats, one line" "$WORK/r.gdf"
