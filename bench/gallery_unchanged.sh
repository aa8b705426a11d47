#!/usr/bin/env bash
# "/M" with nothing changed: a gallery of camera-size photos (default 100,
# 10 different ones copied), made once by each program, then "/M" run again
# and again, alternating between the earlier qrcl (the reference) and this
# one, so that the machine's load weighs on both alike. Prints the median
# wall time of each, the ratio this / earlier, how many pages each run
# wrote (files whose modification time moved) and, with strace, its fsync
# calls.
#
#   BEFORE_COMMIT=1a6cfe7 bash bench/gallery_unchanged.sh    # needs ./build/qrcl
#   QRCL_BEFORE=/tmp/old/qrcl GU_PHOTOS=100 GU_RUNS=9 bash bench/gallery_unchanged.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
QRCL=${QRCL:-$ROOT/build/qrcl}
PHOTOS=${GU_PHOTOS:-100}
UNIQUE=${GU_UNIQUE:-10}
RUNS=${GU_RUNS:-7}
SIZE=${GU_SIZE:-3000x2000}
source "$ROOT/bench/before_after.sh"
mkdir -p "$WORK/photos" "$WORK/tpl"
# The example's kind of page: picture, caption, camera values and links.
echo '<h1>##GALLERYNAME##</h1>##THUMBS##<p>##PAGEPREVLINK text="&lt;"## ##PAGENEXTLINK text="&gt;"##</p>' >"$WORK/tpl/index.htm"
echo '<h1>##CAPTION##</h1><a href="##IMGSRC##">##IMAGE##</a><p>##CALC-CAMERA default="-"## ##ORIGIMGSIZE##</p>##BACKLINK text="&lt;"## ##NEXTLINK text="&gt;"##' >"$WORK/tpl/page.htm"
"$PY" "$ROOT/bench/make_photos.py" "$WORK/photos" "$UNIQUE" "${SIZE%x*}" "${SIZE#*x}" u
for ((i = 0; i < PHOTOS; ++i)); do
  cp "$WORK/photos/u$(printf %02d $((i % UNIQUE + 1))).jpg" "$WORK/photos/IMG_$(printf %04d "$i").jpg"
done
rm -f "$WORK"/photos/u*.jpg

for who in before after; do
  mkdir -p "$WORK/$who"
  write_gdf "$WORK/$who/g.gdf" "$WORK/$who/out" "$WORK/tpl" "$WORK"/photos/*.jpg
  "${PROGRAM[$who]}" "$WORK/$who/g.gdf" >/dev/null
done

declare -A TIMES CPUS WRITTEN FSYNCS
for ((r = 0; r < RUNS; ++r)); do
  for who in before after; do
    touch -d '2000-01-01' "$WORK/$who"/out/*.htm
    read -r wall cpu < <(measure "${PROGRAM[$who]}" "$WORK/$who/g.gdf" /M)
    TIMES[$who]+="$wall "
    CPUS[$who]+="$cpu "
    WRITTEN[$who]=$(find "$WORK/$who/out" -name '*.htm' -newermt '2000-01-02' | wc -l)
  done
done
if command -v strace >/dev/null; then
  for who in before after; do
    FSYNCS[$who]=$(strace -f -c -e trace=fsync,fdatasync "${PROGRAM[$who]}" "$WORK/$who/g.gdf" /M 2>&1 >/dev/null |
      awk '$NF == "fsync" || $NF == "fdatasync" {n += $4} END {print n + 0}')
  done
fi
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
mb=$(median "${TIMES[before]}")
ma=$(median "${TIMES[after]}")
cb=$(median "${CPUS[before]}")
ca=$(median "${CPUS[after]}")
echo "\"/M\" with nothing changed: $PHOTOS photos ${SIZE} ($UNIQUE different), median of $RUNS runs;" \
  "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %10s %12s %14s %8s\n' qrcl "wall s" "processor s" "pages written" fsync
printf '%-8s %10.3f %12.3f %14s %8s\n' before "$mb" "$cb" "${WRITTEN[before]}" "${FSYNCS[before]:--}"
printf '%-8s %10.3f %12.3f %14s %8s\n' after "$ma" "$ca" "${WRITTEN[after]}" "${FSYNCS[after]:--}"
awk -v a="$ma" -v b="$mb" -v ca="$ca" -v cb="$cb" \
  'BEGIN {printf "after / before: wall %.2f (%.1fx faster), processor %.2f\n", a / b, b / a, ca / cb}'
