#!/usr/bin/env bash
# Times a full gallery build over many camera-size photos with qrcl on one
# thread (QRCL_THREADS=1) and on every core, against vipsthumbnail and
# GraphicsMagick run over the same photos with `xargs -P $(nproc)` (two
# invocations per photo: display image 700 x 550 and thumbnail 150 x 150,
# JPEG quality 80). Then times a "/M" build with nothing stale and a "/H"
# build over a gallery of many small pictures, per picture. Prints wall
# times, ratios, peak resident memory (GNU time), the core count and the
# load average: on a shared machine the figures are noisy.
#
#   bash bench/gallery_threads.sh      # needs ./build/qrcl (bash scripts/build.sh)
#   GT_IMAGES=64 GT_SIZE=6000x4000 GT_SMALL=1000 bash bench/gallery_threads.sh
#
# The peers come from bench/install-peers.sh; a missing one is left out.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
QRCL=${QRCL:-$ROOT/build/qrcl}
IMAGES=${GT_IMAGES:-64}
UNIQUE=${GT_UNIQUE:-8}
SIZE=${GT_SIZE:-6000x4000}
SMALL=${GT_SMALL:-1000}
W=${SIZE%x*}
H=${SIZE#*x}
P=$(nproc)

[[ -x "$QRCL" ]] || { echo "qrcl not found at $QRCL" >&2; exit 1; }
command -v cjpeg >/dev/null || { echo "cjpeg (libjpeg-turbo-progs) is needed to make the photos" >&2; exit 1; }
TIME=/usr/bin/time
PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/photos" "$WORK/out" "$WORK/tpl" "$WORK/small"
echo '##THUMBS##' >"$WORK/tpl/index.htm"
echo '##IMAGE##' >"$WORK/tpl/page.htm"

# ---- Photos: GT_UNIQUE different ones, copied up to GT_IMAGES files -------------------
"$PY" "$ROOT/bench/make_photos.py" "$WORK/photos" "$UNIQUE" "$W" "$H" u
for ((i = 0; i < IMAGES; ++i)); do
  cp "$WORK/photos/u$(printf %02d $((i % UNIQUE + 1))).jpg" "$WORK/photos/photo$(printf %03d "$i").jpg"
done
rm -f "$WORK"/photos/u*.jpg
PHOTOS=("$WORK"/photos/*.jpg)

gdf() {  # gdf FILE OUTDIR PHOTO...
  local file=$1 out=$2
  shift 2
  {
    echo '<?xml version="1.0" encoding="UTF-8" ?>'
    echo '<quillory><head>'
    echo "<html-template-index>$WORK/tpl/index.htm</html-template-index>"
    echo "<html-template-page>$WORK/tpl/page.htm</html-template-page>"
    echo "<dest-dir>$out</dest-dir><dest-index-filename>index.htm</dest-index-filename>"
    echo '<thumb-width>150</thumb-width><thumb-height>150</thumb-height>'
    echo '<img-max-width>700</img-max-width><img-max-height>550</img-max-height>'
    echo '<keepimagesize>0</keepimagesize><jpeg-quality>80</jpeg-quality><thumbs-jpeg-quality>-1</thumbs-jpeg-quality>'
    echo '</head><data>'
    for p in "$@"; do echo "<image><filename>$p</filename></image>"; done
    echo '</data></quillory>'
  } >"$file"
}
gdf "$WORK/gallery.orig" "$WORK/out" "${PHOTOS[@]}"

export WORK QRCL P
job_qrcl() {
  cp "$WORK/gallery.orig" "$WORK/gallery.gdf"
  QRCL_INI="$WORK/qrcl.ini" LC_ALL=C.UTF-8 "$QRCL" "$WORK/gallery.gdf" >/dev/null
}
job_qrcl1() { QRCL_THREADS=1 job_qrcl; }
job_vips() {
  printf '%s\n' "$WORK"/photos/*.jpg | xargs -P "$P" -I{} sh -c \
    'vipsthumbnail "$1" -s 700x550 -o "$2/%s-img.jpg[Q=80]" && vipsthumbnail "$1" -s 150x150 -o "$2/%s-thumb.jpg[Q=80]"' \
    _ {} "$WORK/out"
}
job_gm() {
  printf '%s\n' "$WORK"/photos/*.jpg | xargs -P "$P" -I{} sh -c \
    'n=$(basename "$1" .jpg); gm convert "$1" -filter Lanczos -resize 700x550 -quality 80 "$2/$n-img.jpg" &&
     gm convert "$1" -filter Lanczos -resize 150x150 -quality 80 "$2/$n-thumb.jpg"' _ {} "$WORK/out"
}
export -f job_qrcl job_qrcl1 job_vips job_gm

declare -A SECS RSS
measure() {  # measure NAME JOB
  rm -rf "$WORK/out" && mkdir -p "$WORK/out"
  local start end
  start=$(date +%s.%N)
  $TIME -f %M -o "$WORK/rss" bash -c "$2" >/dev/null 2>&1 || { echo "$1 failed" >&2; return 1; }
  end=$(date +%s.%N)
  SECS[$1]=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", b - a}')
  RSS[$1]=$(($(tail -1 "$WORK/rss") / 1024))
}
TOOLS=(qrcl-1t qrcl)
measure qrcl-1t job_qrcl1
measure qrcl job_qrcl
if command -v vipsthumbnail >/dev/null; then TOOLS+=(vips); measure vips job_vips; fi
if command -v gm >/dev/null; then TOOLS+=(gm); measure gm job_gm; fi

echo "Photos: ${#PHOTOS[@]} x ${W}x${H} ($UNIQUE different); cores: $P; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
decoded=$(awk -v w="$W" -v h="$H" 'BEGIN {printf "%.1f", w * h * 3 / 1048576}')
printf '%-8s %9s %12s %9s %10s\n' tool seconds ms/picture "peak MB" "qrcl/tool"
for t in "${TOOLS[@]}"; do
  printf '%-8s %9.3f %12.1f %9s %10.2f\n' "$t" "${SECS[$t]}" \
    "$(awk -v s="${SECS[$t]}" -v n="${#PHOTOS[@]}" 'BEGIN {print s * 1000 / n}')" "${RSS[$t]}" \
    "$(awk -v q="${SECS[qrcl]}" -v s="${SECS[$t]}" 'BEGIN {print q / s}')"
done
echo "qrcl-1t / qrcl: $(awk -v a="${SECS[qrcl-1t]}" -v b="${SECS[qrcl]}" 'BEGIN {printf "%.2f", a / b}')x"
echo "Decoded picture: $decoded MB; qrcl peak on $P threads: ${RSS[qrcl]} MB = $(awk -v r="${RSS[qrcl]}" -v d="$decoded" 'BEGIN {printf "%.2f", r / d}') x; bound (threads + 1) x 2.5 x = $(awk -v d="$decoded" -v p="$P" 'BEGIN {printf "%.0f", (p + 1) * 2.5 * d}') MB"

# ---- "/M" with nothing stale and "/H", over many small pictures ----------------------
cjpeg -quality 85 -outfile "$WORK/small/s.jpg" <("$PY" -c '
import sys
w, h = 800, 600
sys.stdout.buffer.write(b"P6 %d %d 255\n" % (w, h) + bytes((x * 7 + y * 3) & 255 for y in range(h) for x in range(w * 3)))')
SMALLS=()
for ((i = 0; i < SMALL; ++i)); do
  ln -s "$WORK/small/s.jpg" "$WORK/small/p$(printf %04d "$i").jpg"
  SMALLS+=("$WORK/small/p$(printf %04d "$i").jpg")
done
for n in $((SMALL / 4)) "$SMALL"; do
  mkdir -p "$WORK/sout$n"
  gdf "$WORK/small$n.gdf" "$WORK/sout$n" "${SMALLS[@]:0:$n}"
  QRCL_INI="$WORK/qrcl.ini" LC_ALL=C.UTF-8 "$QRCL" "$WORK/small$n.gdf" >/dev/null
  for mode in /M /H; do
    start=$(date +%s.%N)
    QRCL_INI="$WORK/qrcl.ini" LC_ALL=C.UTF-8 "$QRCL" "$WORK/small$n.gdf" "$mode" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" -v n="$n" -v m="$mode" \
      'BEGIN {printf "%s over %d pictures: %.3f s, %.3f ms a picture\n", m, n, b - a, (b - a) * 1000 / n}'
  done
done
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
