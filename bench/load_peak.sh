#!/usr/bin/env bash
# Peak memory of the library's readers against the pictures they make: a
# 16384 x 16384 RGB picture (805 MB decoded) as a Deflate TIFF (made by
# tiffcp from an uncompressed one), as a PSD with its merged image raw and
# in PackBits rows, and as an uncompressed Targa (and a single-strip
# uncompressed TIFF, and one JPEG strip of half the side); then files whose few bytes declare such a picture (a
# DICOM file of 4 MB with RLE data for a third of it, one of 4 MB whose RLE
# segments share one plane's runs, a BMP of 70 bytes), which must be refused
# quickly and cheaply; last a GIF of 66 bytes whose two 4 x 4 frames lie on
# such a screen (a gigabyte of canvas the file cannot pay for: refused from
# its header) and one whose four 10 x 10 frames lie on a 2000 x 2000
# screen (a sticker). Each file is loaded by build/bench/load_peak in a process of its
# own under GNU time; printed are the file's size, the decoded size, the
# peak resident size and peak / decoded, and the wall time.
#
#   bash bench/load_peak.sh            # needs build/bench/load_peak
#   LP_SIDE=8192 bash bench/load_peak.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
LOAD=${LOAD_PEAK:-$ROOT/build/bench/load_peak}
SIDE=${LP_SIDE:-16384}
PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3
[[ -x "$LOAD" ]] || { echo "load_peak not found at $LOAD (cmake --build build --target load_peak)" >&2; exit 1; }
command -v tiffcp >/dev/null || { echo "tiffcp (libtiff-tools) is needed" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
MAKE="$PY $ROOT/bench/make_large.py"

$MAKE tiff-raw "$WORK/raw.tif" "$SIDE"
tiffcp -c zip -r 16 "$WORK/raw.tif" "$WORK/deflate.tif"
rm -f "$WORK/raw.tif"
$MAKE tiff-strip "$WORK/one-strip.tif" "$SIDE"
# libtiff writes no JPEG strip above 256 MB: a single JPEG strip of half the side.
$MAKE tiff-strip "$WORK/half.tif" $((SIDE / 2))
tiffcp -c jpeg -r $((SIDE / 2)) "$WORK/half.tif" "$WORK/jpeg-strip.tif"
rm -f "$WORK/half.tif"
$MAKE psd-raw "$WORK/raw.psd" "$SIDE"
$MAKE psd-rle "$WORK/packbits.psd" "$SIDE"
if ((SIDE <= 65535)); then $MAKE tga-raw "$WORK/raw.tga" "$SIDE"; fi
$MAKE dicom-rle "$WORK/hostile-rle.dcm" "$SIDE"
$MAKE dicom-rle-shared "$WORK/shared-rle.dcm" "$SIDE"
# A bitmap header for SIDE x SIDE at 24 bits and 16 bytes of pixels.
$PY - "$WORK/hostile.bmp" "$SIDE" <<'EOF'
import struct, sys
side = int(sys.argv[2])
with open(sys.argv[1], "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 70, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, 0, 0, 0, 0, 0) + bytes(16))
EOF
# An animated GIF of two 4 x 4 frames on a SIDE x SIDE logical screen.
$PY - "$WORK/hostile.gif" "$SIDE" <<'EOF'
import struct, sys
side = min(int(sys.argv[2]), 65535)
# 16 pixels of index 1 in 3-bit codes, a clear code every two.
data = bytes([76, 152, 48, 97, 194, 132, 9, 19, 38, 5])
frame = lambda x, y: b"\x2C" + struct.pack("<HHHHB", x, y, 4, 4, 0) + bytes([2, len(data)]) + data + b"\0"
with open(sys.argv[1], "wb") as f:
    f.write(b"GIF89a" + struct.pack("<HHBBB", side, side, 0x80, 0, 0) + bytes([255, 0, 0, 0, 0, 255]))
    f.write(frame(0, 0) + frame(8, 8) + b"\x3B")
EOF
# Four 10 x 10 frames of index 1 on a 2000 x 2000 screen.
$PY - "$WORK/sticker.gif" <<'EOF'
import struct, sys
# 100 pixels of index 1 in 3-bit codes, a clear code every two.
bits = [4] + [1, 1, 4] * 50 + [5]
value = sum(code << (3 * i) for i, code in enumerate(bits))
data = value.to_bytes((3 * len(bits) + 7) // 8, "little")
frame = lambda x, y: b"\x2C" + struct.pack("<HHHHB", x, y, 10, 10, 0) + bytes([2, len(data)]) + data + b"\0"
with open(sys.argv[1], "wb") as f:
    f.write(b"GIF89a" + struct.pack("<HHBBB", 2000, 2000, 0x80, 0, 0) + bytes([255, 0, 0, 0, 0, 255]))
    f.write(frame(0, 0) + frame(10, 0) + frame(0, 10) + frame(10, 10) + b"\x3B")
EOF

printf '%-18s %10s %10s %10s %7s %8s  %s\n' file "file MB" "decoded MB" "peak MB" peak/dec "wall s" result
for f in deflate.tif one-strip.tif jpeg-strip.tif raw.psd packbits.psd raw.tga hostile-rle.dcm shared-rle.dcm hostile.bmp hostile.gif sticker.gif; do
  [[ -f "$WORK/$f" ]] || continue
  out=$(/usr/bin/time -v "$LOAD" "$WORK/$f" 2>"$WORK/time.txt")
  peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$WORK/time.txt")
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$WORK/time.txt")
  decoded=$(sed -n 's/.*decoded=\([0-9]*\).*/\1/p' <<<"$out")
  abort=$(sed -n 's/.*abort=\([0-9]*\).*/\1/p' <<<"$out")
  reason=$(sed -n 's/.*reason=//p' <<<"$out")
  size=$(stat -c %s "$WORK/$f")
  result=loaded
  ((abort == 0)) || result="refused: $reason"
  rm -f "$WORK/$f"  # about 2.4 GB of files in all: each goes once loaded
  awk -v f="$f" -v s="$size" -v d="$decoded" -v p="$peak_kb" -v w="$wall" -v r="$result" 'BEGIN {
    n = split(w, t, ":"); secs = 0; for (i = 1; i <= n; ++i) secs = secs * 60 + t[i]
    ratio = d > 0 ? sprintf("%.2f", p * 1024 / d) : "-"
    printf "%-18s %10.1f %10.1f %10.1f %7s %8.2f  %s\n", f, s / 1e6, d / 1e6, p * 1024 / 1e6, ratio, secs, r
  }'
done
echo "cores $(nproc), load average $(cut -d' ' -f1-3 /proc/loadavg)"
