#!/usr/bin/env bash
# A whole gallery made by qrcl and by lazygal (Debian's lazygal, a static
# gallery generator a photographer might pick instead), from the same JPEG
# photos: display images in a 700 x 550 box and thumbnails in 150 x 150,
# JPEG quality 80. Times the full build of each (outputs removed before each
# run) and the run with nothing changed (qrcl's /M against lazygal run
# again on its own output), the two programs alternating, and prints the
# medians with the ratios lazygal / qrcl (above 1: qrcl is faster).
#
#   bash bench/gallery_vs_lazygal.sh                     # needs ./build/qrcl and lazygal
#   GL_PHOTOS=~/photos GL_COPIES=5 GL_RUNS=5 bash bench/gallery_vs_lazygal.sh
#
# Without GL_PHOTOS the photos are made by bench/make_photos.py (3000 x
# 2000, 10 different ones). GL_COPIES copies each photo under other names,
# so that a folder of a few real photos makes a gallery of a useful size.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
QRCL=${QRCL:-$ROOT/build/qrcl}
RUNS=${GL_RUNS:-5}
COPIES=${GL_COPIES:-1}
[[ -x "$QRCL" ]] || { echo "qrcl not found at $QRCL" >&2; exit 1; }
command -v lazygal >/dev/null || { echo "lazygal is needed (bash bench/install-peers.sh)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "GNU time (package time) is needed" >&2; exit 1; }
PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export QRCL_INI="$WORK/qrcl.ini" LC_ALL=C.UTF-8
mkdir -p "$WORK/src" "$WORK/tpl" "$WORK/made"
if [[ -n "${GL_PHOTOS:-}" ]]; then
  for p in "$GL_PHOTOS"/*.[jJ][pP][gG]; do cp -p "$p" "$WORK/made/"; done
else
  "$PY" "$ROOT/bench/make_photos.py" "$WORK/made" 10 3000 2000 u
fi
for ((c = 1; c <= COPIES; ++c))
  do for p in "$WORK"/made/*; do cp -p "$p" "$WORK/src/$(basename "${p%.*}")_$c.jpg"; done
done
count=$(ls "$WORK/src" | wc -l)
echo '<h1>##GALLERYNAME##</h1>##THUMBS##<p>##PAGEPREVLINK text="&lt;"## ##PAGENEXTLINK text="&gt;"##</p>' >"$WORK/tpl/index.htm"
echo '<h1>##CAPTION##</h1><a href="##IMGSRC##">##IMAGE##</a><p>##CALC-CAMERA default="-"##</p>##BACKLINK text="&lt;"## ##NEXTLINK text="&gt;"##' >"$WORK/tpl/page.htm"
write_gdf() {
  {
    echo '<?xml version="1.0" encoding="UTF-8" ?>'
    echo '<quillory><head>'
    echo "<html-template-index>$WORK/tpl/index.htm</html-template-index>"
    echo "<html-template-page>$WORK/tpl/page.htm</html-template-page>"
    echo "<dest-dir>$WORK/qrcl-out</dest-dir><dest-index-filename>index.htm</dest-index-filename>"
    echo '<thumb-width>150</thumb-width><thumb-height>150</thumb-height>'
    echo '<img-max-width>700</img-max-width><img-max-height>550</img-max-height>'
    echo '<keepimagesize>0</keepimagesize><jpeg-quality>80</jpeg-quality><thumbs-jpeg-quality>-1</thumbs-jpeg-quality>'
    echo '</head><data>'
    for p in "$WORK"/src/*.jpg; do echo "<image><filename>$p</filename></image>"; done
    echo '</data></quillory>'
  } >"$WORK/g.gdf"
}
measure() {
  /usr/bin/time -f '%e' -o "$WORK/time" "$@" >/dev/null 2>&1 || true
  cat "$WORK/time"
}
qrcl_full() { rm -rf "$WORK/qrcl-out"; write_gdf; measure "$QRCL" "$WORK/g.gdf"; }
qrcl_same() { measure "$QRCL" "$WORK/g.gdf" /M; }
lazygal_run() { measure lazygal --quiet -s medium=700x550 -T 150x150 -q 80 -o "$WORK/lazygal-out" "$WORK/src"; }
lazygal_full() { rm -rf "$WORK/lazygal-out"; lazygal_run; }
declare -A T
for ((r = 0; r < RUNS; ++r)); do
  # The order alternates, so that the machine's load weighs on both alike.
  if ((r % 2 == 0)); then order="qrcl lazygal"; else order="lazygal qrcl"; fi
  for who in $order; do
    T[${who}_full]+="$(${who}_full) "
    if [[ $who == qrcl ]]; then T[qrcl_same]+="$(qrcl_same) "; else T[lazygal_same]+="$(lazygal_run) "; fi
  done
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
echo "$count photos, median of $RUNS runs; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %10s %10s %8s\n' "" "qrcl s" "lazygal s" "ratio"
for what in full same; do
  q=$(median "${T[qrcl_$what]}")
  l=$(median "${T[lazygal_$what]}")
  label=$([[ $what == full ]] && echo "full build" || echo "nothing changed (/M, rerun)")
  awk -v q="$q" -v l="$l" -v n="$label" 'BEGIN {printf "%-28s %10.3f %10.3f %7.1fx\n", n, q, l, l / q}'
done
