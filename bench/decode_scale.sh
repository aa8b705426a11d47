#!/usr/bin/env bash
# What decoding a JPEG reduced gives a gallery: camera-size photos (default
# 4 of 6000 x 4000, quality 92) made into a gallery (thumbnails 150 x 150,
# display images 700 x 550, quality 80) by the earlier qrcl and by this one:
# peak resident size (GNU time), wall and processor seconds, and how many
# outputs came out byte for byte the same. Then, through
# build/bench/decode_scale_quality, how far each output made from a
# reduced decode lies from the one made from the whole picture (largest
# sample difference, PSNR) at every reduction that covers it, for these
# photos and the example gallery's.
#
#   BEFORE_COMMIT=bc42e65 bash bench/decode_scale.sh     # needs ./build/qrcl
#   QRCL_BEFORE=/tmp/old/qrcl DS_PHOTOS=8 DS_SIZE=4000x3000 bash bench/decode_scale.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
QRCL=${QRCL:-$ROOT/build/qrcl}
QUALITY_TOOL=${DECODE_SCALE_QUALITY:-$ROOT/build/bench/decode_scale_quality}
PHOTOS=${DS_PHOTOS:-4}
SIZE=${DS_SIZE:-6000x4000}
[[ -x "$QUALITY_TOOL" ]] || { echo "decode_scale_quality not found at $QUALITY_TOOL" >&2; exit 1; }
source "$ROOT/bench/before_after.sh"
mkdir -p "$WORK/photos" "$WORK/tpl"
echo '##THUMBS##' >"$WORK/tpl/index.htm"
echo '##IMAGE##' >"$WORK/tpl/page.htm"
"$PY" "$ROOT/bench/make_photos.py" "$WORK/photos" "$PHOTOS" "${SIZE%x*}" "${SIZE#*x}"
rm -f "$WORK"/photos/*.ppm

echo "$PHOTOS photos of $SIZE; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-8s %10s %12s %10s\n' qrcl "wall s" "processor s" "peak MB"
declare -A PEAK WALL
for who in before after; do
  mkdir -p "$WORK/$who"
  write_gdf "$WORK/$who/g.gdf" "$WORK/$who/out" "$WORK/tpl" "$WORK"/photos/*.jpg
  /usr/bin/time -f '%e %U %S %M' -o "$WORK/time" "${PROGRAM[$who]}" "$WORK/$who/g.gdf" >/dev/null 2>&1 || true
  read -r wall user sys peak <"$WORK/time"
  PEAK[$who]=$peak
  WALL[$who]=$wall
  awk -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" -v who="$who" \
    'BEGIN {printf "%-8s %10.2f %12.2f %10.1f\n", who, w, u + s, p / 1024}'
done
awk -v a="${PEAK[after]}" -v b="${PEAK[before]}" -v wa="${WALL[after]}" -v wb="${WALL[before]}" \
  'BEGIN {printf "after / before: peak %.2f, wall %.2f\n", a / b, wa / wb}'
same=0
changed=0
for f in "$WORK"/before/out/*/*.jpg "$WORK"/before/out/*.jpg; do
  [[ -f "$f" ]] || continue
  if cmp -s "$f" "$WORK/after/out/${f#"$WORK"/before/out/}"; then same=$((same + 1)); else changed=$((changed + 1)); fi
done
echo "outputs byte for byte the same: $same, changed: $changed"
echo
"$QUALITY_TOOL" 80 "$WORK"/photos/*.jpg "$ROOT"/example/photos/*.jpg "$ROOT"/example/photos/*.jpeg
