#!/usr/bin/env bash
# Files of a few hundred bytes that declare a huge picture: a 16 x 16
# picture coded by cjpeg (baseline, progressive, arithmetic, progressive
# arithmetic), its frame header then declaring SIDE x SIDE (default 16000),
# and each of them as the JPEG frame of a DICOM file. Each is loaded by
# build/bench/load_peak (the imaging library through its I/O component) in
# a process of its own, and the JPEGs are made into a gallery by the
# earlier qrcl and by this one, one picture a run; printed are the peak
# resident size (GNU time), the wall time and the outcome.
#
#   BEFORE_COMMIT=db98b8a bash bench/tiny_jpegs.sh      # needs ./build/qrcl, ./build/bench/load_peak
#   QRCL_BEFORE=/tmp/old/qrcl TJ_SIDE=8000 bash bench/tiny_jpegs.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
QRCL=${QRCL:-$ROOT/build/qrcl}
LOAD=${LOAD_PEAK:-$ROOT/build/bench/load_peak}
SIDE=${TJ_SIDE:-16000}
[[ -x "$LOAD" ]] || { echo "load_peak not found at $LOAD (cmake --build build --target load_peak)" >&2; exit 1; }
source "$ROOT/bench/before_after.sh"
mkdir -p "$WORK/tpl"
echo '##THUMBS##' >"$WORK/tpl/index.htm"
echo '##IMAGE##' >"$WORK/tpl/page.htm"

# The source picture, each coding, the frame size patched, and the DICOM
# file around each (explicit little endian, the coding's transfer syntax,
# RGB as YBR_FULL_422, the frame as the only fragment).
"$PY" - "$WORK" "$SIDE" <<'PY'
import struct, subprocess, sys
work, side = sys.argv[1], int(sys.argv[2])
with open(f"{work}/src.ppm", "wb") as f:
    f.write(b"P6\n16 16\n255\n" + b"".join(bytes((x * 16, y * 16, x * y & 255)) for y in range(16) for x in range(16)))
codings = {"baseline": ([], "1.2.840.10008.1.2.4.50"), "progressive": (["-progressive"], "1.2.840.10008.1.2.4.55"),
           "arithmetic": (["-arithmetic"], "1.2.840.10008.1.2.4.52"),
           "prog-arith": (["-progressive", "-arithmetic"], "1.2.840.10008.1.2.4.54")}

def element(group, elem, vr, value):
    if len(value) % 2:
        value += b"\0" if vr in ("UI", "OB") else b" "
    return struct.pack("<HH2sH", group, elem, vr.encode(), len(value)) + value

for name, (options, syntax) in codings.items():
    subprocess.run(["cjpeg", *options, "-outfile", f"{work}/{name}.jpg", f"{work}/src.ppm"], check=True)
    b = bytearray(open(f"{work}/{name}.jpg", "rb").read())
    i = 2
    while i + 9 <= len(b) and b[i] == 0xFF and b[i + 1] != 0xDA:
        m = b[i + 1]
        if 0xC0 <= m <= 0xCF and m not in (0xC4, 0xC8, 0xCC):
            b[i + 5:i + 9] = struct.pack(">HH", side, side)
            break
        i += 2 + (b[i + 2] << 8 | b[i + 3])
    open(f"{work}/{name}.jpg", "wb").write(b)
    fragment = bytes(b) + (b"\0" if len(b) % 2 else b"")
    with open(f"{work}/{name}.dcm", "wb") as f:
        f.write(bytes(128) + b"DICM" + element(0x0002, 0x0010, "UI", syntax.encode()))
        for group, elem, value in ((0x0028, 0x0002, 3), (0x0028, 0x0006, 0), (0x0028, 0x0010, side),
                                   (0x0028, 0x0011, side), (0x0028, 0x0100, 8), (0x0028, 0x0101, 8),
                                   (0x0028, 0x0103, 0)):
            f.write(element(group, elem, "US", struct.pack("<H", value)))
            if elem == 0x0002:
                f.write(element(0x0028, 0x0004, "CS", b"YBR_FULL_422"))
        f.write(struct.pack("<HH2sHI", 0x7FE0, 0x0010, b"OB", 0, 0xFFFFFFFF))
        f.write(struct.pack("<HHI", 0xFFFE, 0xE000, 0))
        f.write(struct.pack("<HHI", 0xFFFE, 0xE000, len(fragment)) + fragment)
        f.write(struct.pack("<HHI", 0xFFFE, 0xE0DD, 0))
PY

echo "files declaring $SIDE x $SIDE; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-26s %6s %9s %7s  %s\n' "file, reader" bytes "peak MB" "wall s" outcome
peak_of() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$WORK/time.txt"; }
wall_of() { sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$WORK/time.txt" | awk -F: '{s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s}'; }
row() {
  printf '%-26s %6s %9.1f %7.2f  %s\n' "$1" "$(stat -c %s "$2")" "$(awk -v k="$(peak_of)" 'BEGIN {print k / 1024}')" \
    "$(wall_of)" "$3"
}
for name in baseline progressive arithmetic prog-arith; do
  for ext in jpg dcm; do
    out=$(/usr/bin/time -v "$LOAD" "$WORK/$name.$ext" 2>"$WORK/time.txt")
    reason=$(sed -n 's/.*abort=1 reason=//p' <<<"$out")
    row "$name.$ext, library" "$WORK/$name.$ext" "${reason:+refused: }${reason:-loaded $(sed -n 's/.*width=\([0-9]*\) height=\([0-9]*\).*/\1 x \2/p' <<<"$out")}"
  done
  for who in before after; do
    mkdir -p "$WORK/$who-$name"
    write_gdf "$WORK/$who-$name/g.gdf" "$WORK/$who-$name/out" "$WORK/tpl" "$WORK/$name.jpg"
    /usr/bin/time -v "${PROGRAM[$who]}" "$WORK/$who-$name/g.gdf" >"$WORK/console.txt" 2>"$WORK/time.txt" || true
    line=$(grep -m1 '^Fehler' "$WORK/console.txt" | sed 's/.*\.jpg: //' || true)
    row "$name.jpg, qrcl $who" "$WORK/$name.jpg" "${line:-no Fehler line}"
  done
done
