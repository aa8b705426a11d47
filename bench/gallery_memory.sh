#!/usr/bin/env bash
# Peak memory of a gallery of very large pictures: six copies of one
# 16384 x 16384 Deflate TIFF (a few hundred KB on disk, 768 MiB as 24-bit
# pixels), built at 8 threads under a memory budget (QRCL_MEMORY, default
# 4G here: the budget of a machine with 8 GB), and the same gallery with one
# picture as the reference in the same run. Prints each peak resident size
# (GNU time) and the ratios peak / budget and peak / one picture's peak.
#
# Then a gallery of mixed large pictures under a small budget (GM_MIXED_BUDGET,
# default 512M): an uncompressed TIFF of 216 MB (tiffcp), camera-sized JPEG
# photos (bench/make_photos.py), a PNG and a LZW TIFF made from them
# (ImageMagick), and copies of the photos whose display images are the
# files copied (jpeg-onlycopy): the peak against the budget, which counts
# the pictures in hand, the file bytes their readers hold, what prepared
# pictures keep until they are written, and the freed pixel blocks kept.
#
#   bash bench/gallery_memory.sh                 # needs ./build/qrcl
#   GM_BUDGET=2G GM_THREADS=8 GM_COPIES=6 bash bench/gallery_memory.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
QRCL=${QRCL:-$ROOT/build/qrcl}
BUDGET=${GM_BUDGET:-4G}
THREADS=${GM_THREADS:-8}
COPIES=${GM_COPIES:-6}
SIDE=${GM_SIDE:-16384}
[[ -x "$QRCL" ]] || { echo "qrcl not found at $QRCL" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "GNU time (package time) is needed" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/tpl"
echo '##THUMBS##' >"$WORK/tpl/index.htm"
echo '##IMAGE##' >"$WORK/tpl/page.htm"

# One RGB TIFF, Deflate strips of 64 rows, a gradient that compresses well.
python3 - "$WORK/big.tif" "$SIDE" <<'PY'
import struct, sys, zlib
path, side = sys.argv[1], int(sys.argv[2])
rows = 64
strips = []
for top in range(0, side, rows):
    n = min(rows, side - top)
    data = bytearray()
    for y in range(top, top + n):
        v = y * 255 // max(side - 1, 1)
        data += bytes((v, 255 - v, (y // 64) % 256)) * side
    strips.append(zlib.compress(bytes(data), 6))
entries = 10
ifd_offset = 8
ifd_size = 2 + entries * 12 + 4
extra = ifd_offset + ifd_size
bps_offset = extra
offsets_offset = bps_offset + 6
counts_offset = offsets_offset + 4 * len(strips)
data_offset = counts_offset + 4 * len(strips)
out = bytearray(b'II*\x00' + struct.pack('<I', ifd_offset))
def entry(tag, typ, count, value):
    return struct.pack('<HHII', tag, typ, count, value)
out += struct.pack('<H', entries)
out += entry(256, 4, 1, side) + entry(257, 4, 1, side) + entry(258, 3, 3, bps_offset)
out += entry(259, 3, 1, 8) + entry(262, 3, 1, 2) + entry(273, 4, len(strips), offsets_offset)
out += entry(277, 3, 1, 3) + entry(278, 4, 1, rows) + entry(279, 4, len(strips), counts_offset)
out += entry(284, 3, 1, 1)
out += struct.pack('<I', 0)
out += struct.pack('<HHH', 8, 8, 8)
pos = data_offset
offs = []
for s in strips:
    offs.append(pos)
    pos += len(s)
out += b''.join(struct.pack('<I', o) for o in offs)
out += b''.join(struct.pack('<I', len(s)) for s in strips)
for s in strips:
    out += s
open(path, 'wb').write(out)
PY
for ((i = 1; i <= COPIES; ++i)); do cp "$WORK/big.tif" "$WORK/p$i.tif"; done

gdf() {  # gdf FILE OUTDIR COUNT
  {
    echo '<?xml version="1.0" encoding="UTF-8" ?>'
    echo '<quillory><head>'
    echo "<html-template-index>$WORK/tpl/index.htm</html-template-index>"
    echo "<html-template-page>$WORK/tpl/page.htm</html-template-page>"
    echo "<dest-dir>$2</dest-dir>"
    echo '</head><data>'
    for ((i = 1; i <= $3; ++i)); do echo "<image><filename>$WORK/p$i.tif</filename></image>"; done
    echo '</data></quillory>'
  } >"$1"
}

peak() {  # peak GDF THREADS BUDGET -> prints "kB seconds exit"
  local log=$WORK/time.log
  set +e
  QRCL_INI=$WORK/qrcl.ini QRCL_THREADS=$2 QRCL_MEMORY=$3 /usr/bin/time -v "$QRCL" "$1" >"$WORK/out.log" 2>"$log"
  local code=$?
  set -e
  local kb sec
  kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  sec=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$log")
  if grep -q '^Fehler' "$WORK/out.log"; then grep '^Fehler' "$WORK/out.log" >&2; fi
  echo "$kb $sec $code"
}

gdf "$WORK/one.gdf" "$WORK/out1" 1
gdf "$WORK/all.gdf" "$WORK/outn" "$COPIES"
read -r oneKb oneSec oneCode < <(peak "$WORK/one.gdf" "$THREADS" "$BUDGET")
read -r allKb allSec allCode < <(peak "$WORK/all.gdf" "$THREADS" "$BUDGET")
budgetKb=$(python3 -c "
s='$BUDGET'; u={'K':1,'M':1024,'G':1024**2}
print(int(s[:-1])*u[s[-1].upper()] if s[-1].upper() in u else int(s)//1024)")
echo "file: $(stat -c %s "$WORK/big.tif") bytes, ${SIDE} x ${SIDE}; threads $THREADS; budget $BUDGET; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "one picture:   peak ${oneKb} kB, ${oneSec}, exit $oneCode"
echo "$COPIES pictures:    peak ${allKb} kB, ${allSec}, exit $allCode"
python3 -c "print('peak / budget: %.2f   peak / one picture: %.2f' % ($allKb / $budgetKb, $allKb / $oneKb))"

# ---- Mixed large pictures under a small budget ----
MIXED_BUDGET=${GM_MIXED_BUDGET:-512M}
if command -v tiffcp >/dev/null && command -v cjpeg >/dev/null && command -v convert >/dev/null; then
  mkdir -p "$WORK/mixed"
  # 8485 x 8485 RGB: 216 MB of pixels in the TIFF, uncompressed.
  python3 - "$WORK/mixed/raw.ppm" <<'PY'
import sys
side = 8485
with open(sys.argv[1], "wb") as f:
    f.write(b"P6 %d %d 255\n" % (side, side))
    for y in range(side):
        v = y * 255 // (side - 1)
        f.write(bytes((v, 255 - v, (y // 64) % 256)) * side)
PY
  convert "$WORK/mixed/raw.ppm" -compress none "$WORK/mixed/strips.tif"
  tiffcp -c none -r 64 "$WORK/mixed/strips.tif" "$WORK/mixed/big.tif"
  rm -f "$WORK/mixed/raw.ppm" "$WORK/mixed/strips.tif"
  python3 "$ROOT/bench/make_photos.py" "$WORK/mixed" 4 6000 4000 cam >/dev/null
  python3 "$ROOT/bench/make_photos.py" "$WORK/mixed" 6 4000 3000 mid >/dev/null
  rm -f "$WORK/mixed"/*.ppm
  convert "$WORK/mixed/cam01.jpg" "$WORK/mixed/cam01.png"
  convert "$WORK/mixed/cam02.jpg" -compress lzw "$WORK/mixed/cam02.tif"
  for ((i = 1; i <= 12; ++i)); do cp "$WORK/mixed/mid0$(( (i % 6) + 1 )).jpg" "$WORK/mixed/copy$i.jpg"; done
  {
    echo '<?xml version="1.0" encoding="UTF-8" ?>'
    echo '<quillory><head>'
    echo "<html-template-index>$WORK/tpl/index.htm</html-template-index>"
    echo "<html-template-page>$WORK/tpl/page.htm</html-template-page>"
    echo "<dest-dir>$WORK/outmixed</dest-dir>"
    echo '</head><data>'
    for f in mid01.jpg mid02.jpg big.tif mid03.jpg cam01.jpg cam01.png mid04.jpg cam02.tif cam02.jpg mid05.jpg \
             cam03.jpg mid06.jpg cam04.jpg; do
      echo "<image><filename>$WORK/mixed/$f</filename></image>"
    done
    for ((i = 1; i <= 12; ++i)); do
      echo "<image><filename>$WORK/mixed/copy$i.jpg</filename><img-jpeg type=\"onlycopy\" /></image>"
    done
    echo '</data></quillory>'
  } >"$WORK/mixed.gdf"
  read -r mixKb mixSec mixCode < <(peak "$WORK/mixed.gdf" "$THREADS" "$MIXED_BUDGET")
  mixedBudgetKb=$(python3 -c "
s='$MIXED_BUDGET'; u={'K':1,'M':1024,'G':1024**2}
print(int(s[:-1])*u[s[-1].upper()] if s[-1].upper() in u else int(s)//1024)")
  echo "mixed pictures (a 216 MB uncompressed TIFF, 24 and 12 MP photos, 12 copied): budget $MIXED_BUDGET"
  echo "mixed:         peak ${mixKb} kB, ${mixSec}, exit $mixCode"
  python3 -c "print('mixed peak / budget: %.2f' % ($mixKb / $mixedBudgetKb))"
else
  echo "mixed pictures: skipped (tiffcp, cjpeg and convert are needed)"
fi
