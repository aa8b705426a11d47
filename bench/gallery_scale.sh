#!/usr/bin/env bash
# Time per picture as a gallery grows: a full build and a "/H" build (after
# the page template changed, so that every page is written) over 1,000,
# 4,000 and 10,000 small pictures, all outputs in one folder, with the
# earlier qrcl (the reference) and this one in the same run. Prints the
# wall and processor milliseconds per picture of each and the ratios this /
# earlier; a cost that grows with the gallery shows as a figure that grows
# down the table. With GS_STRACE=1 it also counts the folder reads
# (getdents64 calls) of "/H".
#
#   BEFORE_COMMIT=1a6cfe7 bash bench/gallery_scale.sh        # needs ./build/qrcl
#   QRCL_BEFORE=/tmp/old/qrcl GS_SIZES="1000 4000" GS_STRACE=1 bash bench/gallery_scale.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
QRCL=${QRCL:-$ROOT/build/qrcl}
SIZES=${GS_SIZES:-1000 4000 10000}
source "$ROOT/bench/before_after.sh"
mkdir -p "$WORK/src" "$WORK/tpl"
echo '##THUMBS##' >"$WORK/tpl/index.htm"
# One small picture, linked to under every name.
cjpeg -quality 85 -outfile "$WORK/src/s.jpg" <("$PY" -c '
import sys
w, h = 64, 48
sys.stdout.buffer.write(b"P6 %d %d 255\n" % (w, h) + bytes((x * 7 + y * 3) & 255 for y in range(h) for x in range(w * 3)))')
max=0
for n in $SIZES; do ((n > max)) && max=$n; done
for ((i = 0; i < max; ++i)); do ln -s "$WORK/src/s.jpg" "$WORK/src/p$(printf %05d "$i").jpg"; done
PICTURES=("$WORK"/src/p*.jpg)

echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); all outputs of a gallery in one folder;"
echo "milliseconds a picture, wall and processor (user + system): waiting for the disk (each file"
echo "written is synced) weighs on the wall time, which a busy machine makes noisy"
printf '%8s %-6s %10s %10s %7s %10s %10s %7s' pictures build "wall bef." "wall aft." ratio "cpu bef." "cpu aft." ratio
[[ "${GS_STRACE:-}" == 1 ]] && printf ' %10s %10s' "getdents b" "getdents a"
echo
for n in $SIZES; do
  declare -A TIMES=() READS=()
  for who in before after; do
    rm -rf "$WORK/out"
    write_gdf "$WORK/g.gdf" "$WORK/out" "$WORK/tpl" "${PICTURES[@]:0:$n}"
    echo '<h1>##CAPTION##</h1>##IMAGE##' >"$WORK/tpl/page.htm"
    TIMES[full-$who]=$(measure "${PROGRAM[$who]}" "$WORK/g.gdf")
    echo '<h1>##CAPTION##</h1>##IMAGE##<!-- changed -->' >"$WORK/tpl/page.htm"
    TIMES[/H-$who]=$(measure "${PROGRAM[$who]}" "$WORK/g.gdf" /H)
    if [[ "${GS_STRACE:-}" == 1 ]]; then
      echo '<h1>##CAPTION##</h1>##IMAGE##<!-- changed again -->' >"$WORK/tpl/page.htm"
      READS[$who]=$(strace -f -c -e trace=getdents64 "${PROGRAM[$who]}" "$WORK/g.gdf" /H 2>&1 >/dev/null |
        awk '$NF == "getdents64" {print $4}')
    fi
  done
  for build in full /H; do
    awk -v n="$n" -v m="$build" -v b="${TIMES[$build-before]}" -v a="${TIMES[$build-after]}" 'BEGIN {
      split(b, B, " "); split(a, A, " ")
      printf "%8d %-6s %10.3f %10.3f %7.2f %10.3f %10.3f %7.2f", n, m, B[1] * 1000 / n, A[1] * 1000 / n, A[1] / B[1],
        B[2] * 1000 / n, A[2] * 1000 / n, A[2] / B[2]}'
    [[ "${GS_STRACE:-}" == 1 && $build == /H ]] && printf ' %10s %10s' "${READS[before]}" "${READS[after]}"
    echo
  done
done
