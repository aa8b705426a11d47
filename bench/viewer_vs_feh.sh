#!/usr/bin/env bash
# The viewer against feh, as a person meets them: the time from starting the
# program to the picture on the screen, the resident memory it holds while
# the picture shows and the peak it reached on the way. Both open the same
# large JPEG in an 800 x 600 window on one Xvfb screen; the screen is polled
# (one pixel through Xlib, else ImageMagick's screenshots) until the
# picture's middle, a green field, shows. Two photos are shown: a smooth one
# (soft detail) and a grainy one (detail in every pixel, a JPEG three times
# the size). The runs alternate between the two programs, and so does which
# of them goes first, so that a change in the machine's load weighs on both
# alike; the medians and the ratios viewer/feh (below 1: the viewer is
# faster or smaller) are printed for each photo, and the spread of the time
# ratio over the pairs of runs.
#
#   bash bench/viewer_vs_feh.sh              # needs ./build/viewer/viewer
#   VIEWER_RUNS=7 VIEWER_SIZE=4000x3000 bash bench/viewer_vs_feh.sh
#
# Needs Xvfb, ImageMagick (convert, import), cjpeg and feh (apt-get install
# xvfb imagemagick libjpeg-turbo-progs feh).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
VIEWER=${VIEWER:-$ROOT/build/viewer/viewer}
RUNS=${VIEWER_RUNS:-5}
SIZE=${VIEWER_SIZE:-6000x4000}
W=${SIZE%x*}
H=${SIZE#*x}

[[ -x "$VIEWER" ]] || { echo "viewer not found at $VIEWER; run: bash scripts/build.sh" >&2; exit 1; }
for tool in Xvfb convert import cjpeg feh; do
  command -v $tool >/dev/null || { echo "$tool is needed (see the head of this script)" >&2; exit 1; }
done

WORK=$(mktemp -d)
XPID=""
cleanup() {
  [[ -n "$XPID" ]] && kill "$XPID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Photograph-like pictures with a green field in the middle to find on the
# screen: noise blurred into soft detail (a photo's amount of data), and
# noise at every pixel, lightly blurred (the detail of grass or gravel).
GREEN=(-fill 'rgb(0,200,0)' -draw "rectangle $((W * 2 / 5)),$((H * 2 / 5)) $((W * 3 / 5)),$((H * 3 / 5))")
convert -size $((W / 8))x$((H / 8)) xc: +noise Random -blur 0x1 -resize "${W}x${H}!" "${GREEN[@]}" \
  -depth 8 ppm:- | cjpeg -quality 90 >"$WORK/smooth.jpg"
convert -size "${W}x${H}" xc:gray50 +noise Gaussian -blur 0x0.6 "${GREEN[@]}" \
  -depth 8 ppm:- | cjpeg -quality 90 >"$WORK/grainy.jpg"

# A display of our own: the first free number from 91.
DISPLAY_NUMBER=91
while [[ -e /tmp/.X11-unix/X$DISPLAY_NUMBER || -e /tmp/.X$DISPLAY_NUMBER-lock ]]; do
  DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
export DISPLAY=:$DISPLAY_NUMBER
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
for _ in $(seq 50); do
  import -window root -crop 1x1+0+0 txt:- >/dev/null 2>&1 && break
  sleep 0.1
done

now_ms() { date +%s%3N; }

# The middle of the 800 x 600 window at the screen's top left corner is green.
picture_shows() {
  local pixel
  pixel=$(import -window root -crop 1x1+400+300 -depth 8 txt:- 2>/dev/null | tail -1)
  [[ $pixel =~ \(([0-9]+),([0-9]+),([0-9]+) ]] || return 1
  ((BASH_REMATCH[1] < 60 && BASH_REMATCH[2] > 150 && BASH_REMATCH[3] < 60))
}

# A screenshot with ImageMagick takes a good part of a second on a busy
# machine; where Xlib's headers are at hand a small poller reads the one
# pixel every 2 ms instead. It prints the milliseconds from START (epoch
# milliseconds) to the picture, or -1 after 60 s.
POLLER=""
if command -v cc >/dev/null && [[ -f /usr/include/X11/Xlib.h ]]; then
  cat >"$WORK/poller.c" <<'C'
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static long long now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}
int main(int argc, char** argv) {
  long long start = argc > 1 ? atoll(argv[1]) : now_ms();
  Display* d = XOpenDisplay(NULL);
  if (!d) return 2;
  Window root = DefaultRootWindow(d);
  struct timespec pause = {0, 2000000};
  while (now_ms() - start < 60000) {
    XImage* image = XGetImage(d, root, 400, 300, 1, 1, AllPlanes, ZPixmap);
    if (image) {
      unsigned long p = XGetPixel(image, 0, 0);
      XDestroyImage(image);
      int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      if (r < 60 && g > 150 && b < 60) {
        printf("%lld\n", now_ms() - start);
        return 0;
      }
    }
    nanosleep(&pause, NULL);
  }
  printf("-1\n");
  return 1;
}
C
  cc -O2 -o "$WORK/poller" "$WORK/poller.c" -lX11 2>/dev/null && POLLER=$WORK/poller
fi

# One run: prints "milliseconds-to-picture resident-kilobytes peak-kilobytes".
run_once() {
  local start pid shown=-1 rss peak
  start=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  if [[ -n "$POLLER" ]]; then
    shown=$("$POLLER" "$start" || true)
  else
    for _ in $(seq 600); do
      if picture_shows; then
        shown=$(($(now_ms) - start))
        break
      fi
      kill -0 "$pid" 2>/dev/null || break
    done
  fi
  # What the program holds while the picture shows, once it has settled,
  # and the most it held on the way there.
  sleep 0.5
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  peak=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$shown ${rss:-0} ${peak:-0}"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

for photo in smooth grainy; do
  PHOTO=$WORK/$photo.jpg
  : >"$WORK/viewer.txt"
  : >"$WORK/feh.txt"
  for run in $(seq "$RUNS"); do
    viewer_run() { run_once "$VIEWER" "$PHOTO" --backend sdl --size 800x600 >>"$WORK/viewer.txt"; }
    feh_run() { run_once feh --geometry 800x600+0+0 --scale-down --borderless "$PHOTO" >>"$WORK/feh.txt"; }
    if ((run % 2)); then viewer_run; feh_run; else feh_run; viewer_run; fi
  done

  if grep -q '^-1 ' "$WORK/viewer.txt" "$WORK/feh.txt"; then
    echo "a program did not show the $photo picture within the polling time" >&2
    cat "$WORK/viewer.txt" "$WORK/feh.txt" >&2
    exit 1
  fi
  vt=$(cut -d' ' -f1 "$WORK/viewer.txt" | median)
  vm=$(cut -d' ' -f2 "$WORK/viewer.txt" | median)
  vp=$(cut -d' ' -f3 "$WORK/viewer.txt" | median)
  ft=$(cut -d' ' -f1 "$WORK/feh.txt" | median)
  fm=$(cut -d' ' -f2 "$WORK/feh.txt" | median)
  fp=$(cut -d' ' -f3 "$WORK/feh.txt" | median)
  echo "$photo picture ${W}x${H} JPEG of $(($(stat -c %s "$PHOTO") / 1024)) KB, $RUNS runs each, medians"
  printf '%-8s %8s %12s %12s\n' program "ms" "resident MB" "peak MB"
  awk -v vt="$vt" -v vm="$vm" -v vp="$vp" -v ft="$ft" -v fm="$fm" -v fp="$fp" -v photo="$photo" 'BEGIN {
    printf "%-8s %8d %12.1f %12.1f\n", "viewer", vt, vm / 1024, vp / 1024
    printf "%-8s %8d %12.1f %12.1f\n", "feh", ft, fm / 1024, fp / 1024
    printf "ratio viewer/feh (%s): time %.2f, resident memory %.2f, peak memory %.2f\n", photo, vt / ft, vm / fm, vp / fp
  }'
  # The spread of the time: the ratio of each run's pair (the two runs made
  # one after the other), lowest and highest.
  paste -d' ' "$WORK/viewer.txt" "$WORK/feh.txt" | awk -v photo="$photo" '$4 > 0 {
    r = $1 / $4; if (n == 0 || r < lo) lo = r; if (n == 0 || r > hi) hi = r; n++
  } END { if (n) printf "time ratio of the pairs (%s): %.2f to %.2f over %d pairs\n", photo, lo, hi, n }'
  echo
done
