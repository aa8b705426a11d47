#!/usr/bin/env bash
# How far a gallery's outputs made from a reduced JPEG decode lie from those
# made from the whole picture, on pictures of different character made here
# (ImageMagick and FFmpeg test sources, 4000 x 3000, JPEG quality 92 through
# cjpeg): clouds, fine foliage-like noise, a fractal, test patterns with sharp
# edges and small text, a dark city of small lights, fine stripes, the bench's
# textured photo, and the example gallery's photos. Only the reductions a
# build uses count (the decoded picture at least twice the output on both
# sides, ratio >= 2): for each output quality given (default 100 and 80) the
# rows of build/bench/decode_scale_quality, then the median, smallest and
# largest PSNR, how many lie below 42 dB and the largest sample difference.
#
#   bash bench/decode_scale_pictures.sh            # needs build/bench/decode_scale_quality
#   DSP_QUALITIES="90" DSP_SIZE=6000x4000 bash bench/decode_scale_pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
TOOL=${DECODE_SCALE_QUALITY:-$ROOT/build/bench/decode_scale_quality}
SIZE=${DSP_SIZE:-4000x3000}
W=${SIZE%x*}
H=${SIZE#*x}
[[ -x "$TOOL" ]] || { echo "decode_scale_quality not found at $TOOL" >&2; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
P=$WORK/pictures
mkdir -p "$P"
jpeg() { cjpeg -quality 92 -outfile "$P/$1.jpg" "$WORK/$1.ppm" && rm -f "$WORK/$1.ppm"; }
ppm_from() { convert "$@" -depth 8 ppm:-; }

ppm_from -size "${W}x${H}" -seed 7 plasma:fractal >"$WORK/clouds.ppm" && jpeg clouds
ppm_from -size "${W}x${H}" xc:gray50 -seed 11 +noise Random -blur 0x0.8 -modulate 100,180 >"$WORK/foliage.ppm" && jpeg foliage
ffmpeg -loglevel error -f lavfi -i "mandelbrot=size=${W}x${H}:end_pts=1" -frames:v 1 -y "$WORK/fractal.ppm" && jpeg fractal
ffmpeg -loglevel error -f lavfi -i "testsrc2=size=${W}x${H}" -frames:v 1 -y "$WORK/pattern.ppm" && jpeg pattern
ffmpeg -loglevel error -f lavfi -i "smptehdbars=size=${W}x${H}" -frames:v 1 -y "$WORK/bars.ppm" && jpeg bars
# A dark city: a blue-black sky, thousands of small warm lights of one to
# three pixels.
python3 - "$W" "$H" "$WORK/city.ppm" <<'PY'
import random, sys
w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rnd = random.Random(5)
img = bytearray()
for y in range(h):
    img += bytes((8, 10, 10 + 30 * (h - y) // h)) * w
for _ in range(w * h // 400):
    x, y, s = rnd.randrange(w - 3), rnd.randrange(h // 3, h - 3), rnd.choice((1, 1, 2, 3))
    c = (255, rnd.randrange(180, 256), rnd.randrange(60, 200))
    for dy in range(s):
        for dx in range(s):
            i = 3 * ((y + dy) * w + x + dx)
            img[i:i + 3] = bytes(c)
open(out, "wb").write(b"P6 %d %d 255\n" % (w, h) + bytes(img))
PY
jpeg city
ppm_from -size "${W}x${H}" pattern:verticalsaw -modulate 100,0 -rotate 3 -gravity center -crop "${W}x${H}+0+0" +repage >"$WORK/stripes.ppm" && jpeg stripes
python3 "$ROOT/bench/make_photos.py" "$P" 1 "$W" "$H" textured
FILES=("$P"/*.jpg "$ROOT"/example/photos/*.jpg "$ROOT"/example/photos/*.jpeg)
echo "pictures: ${SIZE} made here ($(cd "$P" && ls | tr '\n' ' ')) and the example gallery's photos (1600 x 1200)"
for q in ${DSP_QUALITIES:-100 80}; do
  echo
  echo "output quality $q, reductions a build uses (ratio >= 2):"
  "$TOOL" "$q" "${FILES[@]}" | awk 'NR == 1 || $5 >= 2' | tee "$WORK/rows"
  awk 'NR > 1 {print $7, $6}' "$WORK/rows" | sort -g | awk -v q="$q" '
    {v = $1 == "inf" ? 999 : $1 + 0; psnr[NR] = v; if ($2 > worst) worst = $2; if (v < 42) below++}
    END {
      n = NR; med = n % 2 ? psnr[(n + 1) / 2] : (psnr[n / 2] + psnr[n / 2 + 1]) / 2
      printf "quality %s: %d outputs, PSNR median %.1f dB, smallest %.1f, largest %.1f, below 42 dB: %d, largest difference %d levels\n",
             q, n, med, psnr[1], psnr[n], below + 0, worst
    }'
done
