# Shared by the bench scripts that time qrcl against an earlier qrcl in the
# same run (source it after setting ROOT and QRCL). The earlier program is
# $QRCL_BEFORE, or the qrcl of the commit $BEFORE_COMMIT, built here in a
# folder of its own (only qrcl and what it links; the compiler cache makes
# that quick). Sourcing it checks $QRCL and cjpeg, sets PY, makes $WORK
# (removed at the end), and fills PROGRAM[before] and PROGRAM[after].
#
#   before_qrcl WORK     prints the path of the earlier qrcl
#   write_gdf FILE OUTDIR TEMPLATES PHOTO...
#                        a definition file over the photos, display box
#                        700 x 550, thumbnails 150 x 150, quality 80
#   measure COMMAND...   runs it (output dropped) and prints its wall and
#                        processor (user + system) seconds

before_qrcl() {
  local work=$1
  if [[ -n "${QRCL_BEFORE:-}" ]]; then
    [[ -x "$QRCL_BEFORE" ]] || { echo "QRCL_BEFORE=$QRCL_BEFORE is no program" >&2; return 1; }
    echo "$QRCL_BEFORE"
    return
  fi
  [[ -n "${BEFORE_COMMIT:-}" ]] || {
    echo "name the earlier qrcl: QRCL_BEFORE=/path/to/qrcl or BEFORE_COMMIT=<commit>" >&2
    return 1
  }
  local src=$work/before-src
  mkdir -p "$src"
  git -C "$ROOT" archive "$BEFORE_COMMIT" | tar -x -C "$src"
  (cd "$src" && QRCL_GALLERY_ONLY=ON QRCL_TESTS=OFF QRCL_BENCH=OFF QRCL_TARGET=qrcl bash scripts/build.sh) >&2
  echo "$src/build/qrcl"
}

write_gdf() {
  local file=$1 out=$2 tpl=$3
  shift 3
  {
    echo '<?xml version="1.0" encoding="UTF-8" ?>'
    echo '<quillory><head>'
    echo "<html-template-index>$tpl/index.htm</html-template-index>"
    echo "<html-template-page>$tpl/page.htm</html-template-page>"
    echo "<dest-dir>$out</dest-dir><dest-index-filename>index.htm</dest-index-filename>"
    echo '<thumb-width>150</thumb-width><thumb-height>150</thumb-height>'
    echo '<img-max-width>700</img-max-width><img-max-height>550</img-max-height>'
    echo '<keepimagesize>0</keepimagesize><jpeg-quality>80</jpeg-quality><thumbs-jpeg-quality>-1</thumbs-jpeg-quality>'
    echo '</head><data>'
    for p in "$@"; do echo "<image><filename>$p</filename><caption>$(basename "$p")</caption></image>"; done
    echo '</data></quillory>'
  } >"$file"
}

measure() {
  /usr/bin/time -f '%e %U %S' -o "$WORK/time" "$@" >/dev/null 2>&1 || true
  awk '{printf "%.3f %.3f\n", $1, $2 + $3}' "$WORK/time"
}

[[ -x "$QRCL" ]] || { echo "qrcl not found at $QRCL" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "GNU time (package time) is needed" >&2; exit 1; }
command -v cjpeg >/dev/null || { echo "cjpeg (libjpeg-turbo-progs) is needed to make the pictures" >&2; exit 1; }
PY=python3
[[ -x /usr/bin/python3 ]] && PY=/usr/bin/python3
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
declare -A PROGRAM=([before]="$(before_qrcl "$WORK")" [after]="$QRCL")
export QRCL_INI="$WORK/qrcl.ini" LC_ALL=C.UTF-8
