#!/usr/bin/env bash
# How the viewer's fitted picture of a large JPEG read reduced (at the
# decoder's 1/2, 1/4 or 1/8) differs from the same picture read whole and
# fitted alike. Each photo is shown headless in a window of its own shape
# (so that the picture fills it) of three widths: where the reduction read
# is 1.6 and 1.25 times the fitted size, and where it is just larger (the
# fit 2 pixels narrower than the read; any window wider than that reads
# the next larger reduction). The viewer smooths the read down to the fit,
# as it smooths the whole picture down. A scripted run takes the window's picture, then presses 1 (a
# mode that needs the picture's every pixel: it is read whole, the fit kept)
# and takes it again. Printed per photo and width: the reduction, the share
# of pixels that differ by more than 2 and by more than 8 levels in some
# channel, the largest difference, the mean signed difference (a shift of
# brightness) and the ratio of the pictures' detail (the mean absolute
# difference of neighbouring pixels, reduced over whole: below 1, the
# reduced read is softer).
#
#   bash bench/viewer_reduced.sh              # photos made by make_photos.py
#   bash bench/viewer_reduced.sh ~/Pictures   # the JPEG files of a folder
#
# Needs ImageMagick (identify, convert) and cjpeg (for the made photos).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
VIEWER=${VIEWER:-$ROOT/build/viewer/viewer}
[[ -x "$VIEWER" ]] || { echo "viewer not found at $VIEWER; run: bash scripts/build.sh" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
if [[ $# -ge 1 ]]; then
  PHOTOS=$1
else
  PHOTOS=$WORK/photos
  mkdir -p "$PHOTOS"
  python3 bench/make_photos.py "$PHOTOS" 3 6000 4000
fi
printf 'shot reduced\nkey 1\nshot whole\n' >"$WORK/steps.txt"

compare() {
  python3 - "$1" "$2" <<'EOF'
import subprocess, sys
def rgb(path):
    out = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, check=True).stdout.split()
    return out, int(size[0]), int(size[1])
a, w, h = rgb(sys.argv[1])
b, _, _ = rgb(sys.argv[2])
over2 = over8 = most = 0
signed = 0
detail_a = detail_b = 0
for i in range(0, len(a), 3):
    d = [a[i + c] - b[i + c] for c in range(3)]
    m = max(abs(x) for x in d)
    over2 += m > 2
    over8 += m > 8
    most = max(most, m)
    signed += sum(d)
    if (i // 3) % w:
        detail_a += sum(abs(a[i + c] - a[i + c - 3]) for c in range(3))
        detail_b += sum(abs(b[i + c] - b[i + c - 3]) for c in range(3))
n = w * h
print(f"{100 * over2 / n:6.1f} % {100 * over8 / n:6.1f} % {most:4d} {signed / (3 * n):+7.2f} {detail_a / max(detail_b, 1):7.3f}")
EOF
}

printf '%-22s %-11s %-9s %8s %8s %4s %7s %7s\n' photo window read '>2' '>8' max shift detail
for photo in "$PHOTOS"/*.jpg "$PHOTOS"/*.jpeg "$PHOTOS"/*.JPG; do
  [[ -f "$photo" ]] || continue
  read -r W H < <(identify -format '%w %h\n' "$photo" 2>/dev/null | head -1)
  # The reduction whose read is at most 1600 pixels wide.
  for scale in 2 4 8; do (( W / scale <= 1600 )) && break; done
  for ww in $((W * 10 / scale / 16)) $((W * 10 / scale / 12)) $((W / scale - 2)); do
    wh=$(((ww * H + W / 2) / W))
    (( ww >= 64 && wh >= 64 )) || continue
    out=$WORK/shots
    rm -rf "$out"
    "$VIEWER" "$photo" --size "${ww}x${wh}" --script "$WORK/steps.txt" --png-dir "$out" >/dev/null
    printf '%-22s %-11s %-9s %s\n' "$(basename "$photo")" "${ww}x${wh}" "1/$scale" \
      "$(compare "$out"/01-reduced.png "$out"/02-whole.png)"
  done
done
