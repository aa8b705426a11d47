#!/usr/bin/env bash
# Start-up of the gallery generator: qrcl with no argument (it prints its
# usage text) and qrcl over a gallery of one small picture, against `true`
# and `python3 -c pass` run the same number of times in the same run.
# Prints the mean wall time of each (milliseconds), the ratios against the
# two references, and the peak resident memory (GNU time). Every command runs
# STARTUP_RUNS times (default 50) after one warm-up run; on a shared machine
# the figures are noisy, the ratios less so.
#
#   bash bench/startup.sh          # needs ./build/qrcl (bash scripts/build.sh)
#   QRCL=/path/to/qrcl STARTUP_RUNS=200 bash bench/startup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
QRCL=${QRCL:-$ROOT/build/qrcl}
RUNS=${STARTUP_RUNS:-50}
[[ -x "$QRCL" ]] || { echo "qrcl not found at $QRCL" >&2; exit 1; }
PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/tpl" "$WORK/out"
echo '##THUMBS##' >"$WORK/tpl/index.htm"
echo '##IMAGE##' >"$WORK/tpl/page.htm"
# One 64 x 48 picture (a BMP, written here so that nothing else is needed).
"$PY" - "$WORK/one.bmp" <<'PYEOF'
import struct, sys
w, h = 64, 48
row = bytearray()
for x in range(w):
    row += bytes((x * 4 % 256, 128, 255 - x * 4 % 256))
pixels = b"".join(bytes(row) for _ in range(h))
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PYEOF
cat >"$WORK/gallery.orig" <<GDF
<?xml version="1.0" encoding="UTF-8" ?>
<quillory><head>
<html-template-index>$WORK/tpl/index.htm</html-template-index>
<html-template-page>$WORK/tpl/page.htm</html-template-page>
<dest-dir>$WORK/out</dest-dir><dest-index-filename>index.htm</dest-index-filename>
<thumb-width>150</thumb-width><thumb-height>150</thumb-height>
<img-max-width>700</img-max-width><img-max-height>550</img-max-height>
</head><data><image><filename>$WORK/one.bmp</filename></image></data></quillory>
GDF
export QRCL_INI="$WORK/qrcl.ini" LC_ALL=C.UTF-8

# measure COMMAND...: "wall cpu", the mean wall and CPU (user + system)
# microseconds over RUNS runs, after a warm-up run.
measure() {
  "$@" >/dev/null 2>&1 || true
  local TIMEFORMAT='%R %U %S' t
  t=$( { time (for ((i = 0; i < RUNS; ++i)); do "$@" >/dev/null 2>&1 || true; done); } 2>&1 | tail -1)
  awk -v t="$t" -v n="$RUNS" 'BEGIN { split(t, a, " "); printf "%d %d\n", a[1] * 1e6 / n, (a[2] + a[3]) * 1e6 / n }'
}
one_picture() {
  cp "$WORK/gallery.orig" "$WORK/gallery.gdf"
  "$QRCL" "$WORK/gallery.gdf"
}
peak_kb() { { /usr/bin/time -f %M "$@" 2>&1 >/dev/null || true; } | tail -1; }

# The program true, not the shell's builtin.
read -r w_true c_true < <(measure "$(type -P true)")
read -r w_py c_py < <(measure "$PY" -c pass)
read -r w_usage c_usage < <(measure "$QRCL")
read -r w_one c_one < <(measure one_picture)
[[ -s "$WORK/out/index.htm" ]] || { echo "the one-picture gallery was not made" >&2; exit 1; }
m_usage=$(peak_kb "$QRCL")
cp "$WORK/gallery.orig" "$WORK/gallery.gdf"
m_one=$(peak_kb "$QRCL" "$WORK/gallery.gdf")

ms() { awk -v us="$1" 'BEGIN { printf "%8.2f ms", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%7.2fx", a / b; else printf "      -" }'; }
echo "start-up, mean of $RUNS runs each ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg));"
echo "CPU is user + system time; on a shared machine it is the steadier figure"
printf '%-28s %-12s %-12s %-20s %-20s %s\n' "" "wall" "CPU" "wall ratio to" "CPU ratio to" "peak"
printf '%-28s %s  %s\n' "true" "$(ms "$w_true")" "$(ms "$c_true")"
printf '%-28s %s  %s\n' "python3 -c pass" "$(ms "$w_py")" "$(ms "$c_py")"
row() {  # row LABEL WALL CPU PEAK
  printf '%-28s %s  %s  %s true %s python3  %s true %s python3  %s KB\n' "$1" "$(ms "$2")" "$(ms "$3")" \
    "$(ratio "$2" "$w_true")" "$(ratio "$2" "$w_py")" "$(ratio "$3" "$c_true")" "$(ratio "$3" "$c_py")" "$4"
}
row "qrcl (usage text)" "$w_usage" "$c_usage" "$m_usage"
row "qrcl (one-picture gallery)" "$w_one" "$c_one" "$m_one"
