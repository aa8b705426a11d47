#!/usr/bin/env bash
# What a page costs when its caption names itself: a gallery of one picture
# whose caption holds ##CAPTION## ("self": the placeholder with a long
# attribute, ##CAPTION x="aaa..."##; "growing": ##CAPTION## followed by
# words), shown by a page template <p>##CAPTION##</p>, for caption lengths
# in KB. The pictures are made by a first run; a second run with /H makes
# the pages alone, and its CPU time (user + system) and peak resident size
# (GNU time) are printed with the size of the picture page. A page should
# cost in proportion to the caption it shows.
#
#   bash bench/gallery_captions.sh                # 2 8 32 128 KB, ./build/qrcl
#   QRCL=/path/to/qrcl bash bench/gallery_captions.sh 2 8
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
QRCL=${QRCL:-$ROOT/build/qrcl}
PHOTO=$ROOT/example/photos/alpensee.jpg
[[ -x "$QRCL" ]] || { echo "qrcl not found at $QRCL" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "GNU time (package time) is needed" >&2; exit 1; }
SIZES=("$@")
[[ ${#SIZES[@]} -gt 0 ]] || SIZES=(2 8 32 128)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

printf '%-8s %7s %10s %12s %14s %5s\n' kind caption cpu peak page exit
for kind in self growing; do
  for kb in "${SIZES[@]}"; do
    d=$WORK/$kind-$kb
    mkdir -p "$d/out"
    cp "$PHOTO" "$d/a.jpg"
    printf '<html><body><p>##CAPTION##</p></body></html>\n' > "$d/page.htm"
    printf '<html><body>##THUMBS##</body></html>\n' > "$d/index.htm"
    n=$((kb * 1024))
    if [[ $kind == self ]]; then
      caption="##CAPTION x=\"$(head -c $((n - 20)) /dev/zero | tr '\0' a)\"##"
    else
      caption="##CAPTION## $( (yes 'ein paar Worte' || true) | head -c $((n - 12)) | tr '\n' ' ')"
    fi
    cat > "$d/g.gdf" <<XML
<?xml version="1.0" encoding="UTF-8" ?>
<quillory><head>
<html-template-index>$d/index.htm</html-template-index>
<html-template-page>$d/page.htm</html-template-page>
<dest-dir>$d/out</dest-dir>
<dest-index-filename>index.htm</dest-index-filename>
<thumbs-horz>4</thumbs-horz>
</head><data>
<image><filename>$d/a.jpg</filename><caption>$caption</caption></image>
</data></quillory>
XML
    QRCL_INI=$d/qrcl.ini "$QRCL" "$d/g.gdf" > "$d/first.log" 2>&1 || true
    rc=0
    QRCL_INI=$d/qrcl.ini /usr/bin/time -f "%U %S %M" -o "$d/time" "$QRCL" "$d/g.gdf" /H > "$d/pages.log" 2>&1 || rc=$?
    read -r user sys peak < <(tail -1 "$d/time")
    page=$(stat -c %s "$d"/out/page-*.htm 2>/dev/null | head -1)
    printf '%-8s %4d KB %8.2f s %9d KB %8s bytes %5d\n' "$kind" "$kb" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$peak" \
      "${page:-none}" "$rc"
  done
done
