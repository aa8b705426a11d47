#!/usr/bin/env bash
# Compares qrcl's picture making with the tools a user would pick instead.
# The job, for each of a few large JPEG photos made here: decode it, scale it
# with Lanczos3 into a 700 x 550 display box and a 150 x 150 thumbnail box,
# and write both at JPEG quality 80. For each tool that is installed it prints
# the median wall time of several runs, the time per picture, the peak
# resident memory (GNU time) and the ratios qrcl/peer (below 1: qrcl is
# faster), for qrcl on one thread (QRCL_THREADS=1) and on all cores. The runs
# are interleaved (one run of every tool per round), so that a change in the
# machine's load weighs on all tools alike. With GNU time it also prints the
# median processor time (user + system, all threads) and the ratio of
# qrcl-1t's to each peer's: on a machine that others load, the one-thread
# figure that moves least with their load.
#
#   bash bench/peers.sh            # needs ./build/qrcl (bash scripts/build.sh)
#   PEERS_IMAGES=8 PEERS_RUNS=7 PEERS_SIZE=6000x4000 bash bench/peers.sh
#   PEERS_IMAGES=64 PEERS_RUNS=3 bash bench/peers.sh   # all cores against one thread
#   PEERS_REFERENCE=1 bash bench/peers.sh   # also qrcl's reference engines
#   PEERS_PHOTOS=~/photos bash bench/peers.sh  # the JPEG photos of a folder instead
#
# qrcl shares the pictures among the cores, so the all-cores figure means
# something only with several pictures per core: with 4 pictures on 8 cores
# half of them idle, and with 2 per core every core still pays once for the
# fresh memory of its first picture (64 photos on 8 cores: 6.5x one thread).
#
# Peer tools come from bench/install-peers.sh. Notes on each peer:
#   convert     ImageMagick, one process per picture, decoded once (+clone).
#   convert-1t  the same limited to one thread.
#   gm          GraphicsMagick, one process per picture; "-write" chains the
#               outputs, so its thumbnail is scaled from the display image.
#   vips        vipsthumbnail, one process per box; it shrinks while decoding
#               (JPEG DCT scaling), so it never decodes the full picture.
#   pillow      Pillow in one Python process: full decode, Image.LANCZOS.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
QRCL=${QRCL:-$ROOT/build/qrcl}
IMAGES=${PEERS_IMAGES:-4}
RUNS=${PEERS_RUNS:-5}
SIZE=${PEERS_SIZE:-4000x3000}
W=${SIZE%x*}
H=${SIZE#*x}

[[ -x "$QRCL" ]] || { echo "qrcl not found at $QRCL; run: bash scripts/build.sh" >&2; exit 1; }
command -v cjpeg >/dev/null || { echo "cjpeg (libjpeg-turbo-progs) is needed to make the photos" >&2; exit 1; }
TIME=/usr/bin/time
[[ -x $TIME ]] || TIME=""
PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export WORK W H
mkdir -p "$WORK/photos" "$WORK/out"

# ---- The photos: smooth colour fields with fine texture, JPEG quality 92 --------------
# (or copies of the *.jpg files of PEERS_PHOTOS, whatever their sizes)
if [[ -n ${PEERS_PHOTOS:-} ]]; then
  cp "$PEERS_PHOTOS"/*.jpg "$WORK/photos/"
  PHOTOS=("$WORK"/photos/*.jpg)
  read -r W H < <(identify -format '%w %h\n' "${PHOTOS[@]}" 2>/dev/null | awk '{print $1 * $2, $1, $2}' | sort -n | tail -1 | cut -d' ' -f2-) || true
  echo "Photos: ${#PHOTOS[@]} from $PEERS_PHOTOS, largest ${W}x${H}, $(du -ch "${PHOTOS[@]}" | tail -1 | cut -f1) of JPEG; $RUNS runs each"
else
  "$PY" "$ROOT/bench/make_photos.py" "$WORK/photos" "$IMAGES" "$W" "$H"
  PHOTOS=("$WORK"/photos/*.jpg)
  echo "Photos: ${#PHOTOS[@]} x ${W}x${H}, $(du -ch "${PHOTOS[@]}" | tail -1 | cut -f1) of JPEG; $RUNS runs each"
fi

# ---- The jobs ----------------------------------------------------------------------------
mkdir -p "$WORK/tpl"
echo '##THUMBS##' >"$WORK/tpl/index.htm"
echo '##IMAGE##' >"$WORK/tpl/page.htm"
{
  echo '<?xml version="1.0" encoding="UTF-8" ?>'
  echo '<quillory><head>'
  echo "<html-template-index>$WORK/tpl/index.htm</html-template-index>"
  echo "<html-template-page>$WORK/tpl/page.htm</html-template-page>"
  echo "<dest-dir>$WORK/out</dest-dir><dest-index-filename>index.htm</dest-index-filename>"
  echo '<thumb-width>150</thumb-width><thumb-height>150</thumb-height>'
  echo '<img-max-width>700</img-max-width><img-max-height>550</img-max-height>'
  echo '<keepimagesize>0</keepimagesize><jpeg-quality>80</jpeg-quality><thumbs-jpeg-quality>-1</thumbs-jpeg-quality>'
  echo '</head><data>'
  for p in "${PHOTOS[@]}"; do echo "<image><filename>$p</filename></image>"; done
  echo '</data></quillory>'
} >"$WORK/gallery.orig"

job_qrcl() {
  cp "$WORK/gallery.orig" "$WORK/gallery.gdf"
  QRCL_INI="$WORK/qrcl.ini" LC_ALL=C.UTF-8 "$QRCL" "$WORK/gallery.gdf" >/dev/null
}
job_qrcl1() { QRCL_THREADS=1 job_qrcl; }
job_qrclref() { QRCL_REFERENCE=1 QRCL_THREADS=1 job_qrcl; }
job_convert() {
  for p in "$WORK"/photos/*.jpg; do
    local n; n=$(basename "$p" .jpg)
    convert ${CONVERT_LIMIT:-} "$p" -filter Lanczos \( +clone -resize 700x550 -quality 80 -write "$WORK/out/$n-img.jpg" +delete \) \
      -resize 150x150 -quality 80 "$WORK/out/$n-thumb.jpg"
  done
}
job_convert1() { CONVERT_LIMIT="-limit thread 1" job_convert; }
job_gm() {
  for p in "$WORK"/photos/*.jpg; do
    local n; n=$(basename "$p" .jpg)
    gm convert "$p" -filter Lanczos -resize 700x550 -quality 80 -write "$WORK/out/$n-img.jpg" \
      -resize 150x150 -quality 80 "$WORK/out/$n-thumb.jpg"
  done
}
job_vips() {
  vipsthumbnail "$WORK"/photos/*.jpg -s 700x550 -o "$WORK/out/%s-img.jpg[Q=80]"
  vipsthumbnail "$WORK"/photos/*.jpg -s 150x150 -o "$WORK/out/%s-thumb.jpg[Q=80]"
}
job_pillow() {
  "$PY" - "$WORK/out" "$WORK"/photos/*.jpg <<'PYEOF'
import sys
from PIL import Image
out = sys.argv[1]
def fit(w, h, mw, mh):
    if w * mh > h * mw:
        return mw, max(1, h * mw // w)
    return max(1, w * mh // h), mh
for path in sys.argv[2:]:
    name = path.rsplit("/", 1)[1][:-4]
    im = Image.open(path)
    im.load()
    for box, suffix in (((700, 550), "img"), ((150, 150), "thumb")):
        im.resize(fit(im.width, im.height, *box), Image.LANCZOS).save(f"{out}/{name}-{suffix}.jpg", quality=80)
PYEOF
}
export -f job_qrcl job_qrcl1 job_qrclref job_convert job_convert1 job_gm job_vips job_pillow
export QRCL PY

# ---- Measuring ---------------------------------------------------------------------------
declare -A JOB TIMES CPUS RSS MEDIAN CPUMEDIAN
JOB[qrcl-1t]=job_qrcl1
JOB[qrcl]=job_qrcl
TOOLS=(qrcl-1t qrcl)
if [[ ${PEERS_REFERENCE:-0} == 1 ]]; then TOOLS+=(qrcl-ref); JOB[qrcl-ref]=job_qrclref; fi
if command -v convert >/dev/null; then TOOLS+=(convert convert-1t); JOB[convert]=job_convert; JOB[convert-1t]=job_convert1; fi
if command -v gm >/dev/null; then TOOLS+=(gm); JOB[gm]=job_gm; fi
if command -v vipsthumbnail >/dev/null; then TOOLS+=(vips); JOB[vips]=job_vips; fi
if "$PY" -c 'import PIL' 2>/dev/null; then TOOLS+=(pillow); JOB[pillow]=job_pillow; fi

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
run_once() {
  local name=$1 start end
  rm -rf "$WORK/out" && mkdir -p "$WORK/out"
  start=$(date +%s.%N)
  if [[ -n $TIME ]]; then
    $TIME -f '%U %S' -o "$WORK/cpu" bash -c "${JOB[$name]}" >/dev/null 2>&1 || { echo "$name failed" >&2; return 1; }
  else
    bash -c "${JOB[$name]}" >/dev/null 2>&1 || { echo "$name failed" >&2; return 1; }
  fi
  end=$(date +%s.%N)
  TIMES[$name]+="$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}') "
  [[ -z $TIME ]] || CPUS[$name]+="$(tail -1 "$WORK/cpu" | awk '{printf "%.4f", $1 + $2}') "
}
for ((r = 0; r < RUNS; ++r)); do
  for t in "${TOOLS[@]}"; do run_once "$t"; done
done
for t in "${TOOLS[@]}"; do
  MEDIAN[$t]=$(printf '%s\n' ${TIMES[$t]} | median)
  CPUMEDIAN[$t]=-
  [[ -z $TIME ]] || CPUMEDIAN[$t]=$(printf '%s\n' ${CPUS[$t]} | median)
  RSS[$t]="-"
  if [[ -n $TIME ]]; then
    rm -rf "$WORK/out" && mkdir -p "$WORK/out"
    $TIME -f %M -o "$WORK/rss" bash -c "${JOB[$t]}" >/dev/null 2>&1 && RSS[$t]=$(($(tail -1 "$WORK/rss") / 1024))
  fi
done

printf '\n%-11s %10s %12s %9s %12s %10s %8s %16s\n' tool "median s" "ms/picture" "peak MB" "qrcl-1t/peer" "qrcl/peer" \
  "cpu s" "qrcl-1t/peer cpu"
for t in "${TOOLS[@]}"; do
  per=$(awk -v m="${MEDIAN[$t]}" -v n="${#PHOTOS[@]}" 'BEGIN {print m * 1000 / n}')
  ratio1=$(awk -v q="${MEDIAN[qrcl-1t]}" -v m="${MEDIAN[$t]}" 'BEGIN {print q / m}')
  ratio=$(awk -v q="${MEDIAN[qrcl]}" -v m="${MEDIAN[$t]}" 'BEGIN {print q / m}')
  cpuratio=$(awk -v q="${CPUMEDIAN[qrcl-1t]}" -v m="${CPUMEDIAN[$t]}" 'BEGIN {print (m > 0) ? sprintf("%.2f", q / m) : "-"}')
  printf '%-11s %10.3f %12.1f %9s %12.2f %10.2f %8s %16s\n' "$t" "${MEDIAN[$t]}" "$per" "${RSS[$t]}" "$ratio1" "$ratio" \
    "${CPUMEDIAN[$t]}" "$cpuratio"
done
echo "Load average: $(cut -d' ' -f1-3 /proc/loadavg)"

# The pictures of one thread and of all cores, byte for byte.
rm -rf "$WORK/out" && mkdir -p "$WORK/out" && bash -c job_qrcl1 >/dev/null 2>&1 && mv "$WORK/out" "$WORK/out1"
mkdir -p "$WORK/out" && bash -c job_qrcl >/dev/null 2>&1
if diff -r -q "$WORK/out1" "$WORK/out" >/dev/null; then
  echo "qrcl on all cores wrote the bytes of qrcl-1t: $(find "$WORK/out" -name '*.jpg' | wc -l) pictures identical"
else
  echo "qrcl on all cores and qrcl-1t wrote different pictures"
fi
decoded=$(awk -v w="$W" -v h="$H" 'BEGIN {printf "%.1f", w * h * 3 / 1048576}')
echo
echo "Cores: $(nproc). Largest decoded picture: $decoded MB (24 bits a pixel)."
for t in qrcl-1t qrcl; do
  [[ ${RSS[$t]} == "-" ]] || echo "$t peak memory: ${RSS[$t]} MB = $(awk -v r="${RSS[$t]}" -v d="$decoded" 'BEGIN {printf "%.2f", r / d}') x the decoded picture"
done
