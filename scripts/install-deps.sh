#!/usr/bin/env bash
# Installs the Debian packages the project needs. Usage:
#   scripts/install-deps.sh build   what building qrcl and running it needs
#                                   (scripts/example.sh)
#   scripts/install-deps.sh [all]   that, plus what the rest of the library
#                                   (the viewer half, the I/O component), the
#                                   tests, the comparisons with outside tools,
#                                   fuzzing and the benchmarks need
# Safe to run again: only missing packages are installed, and the package
# lists are refreshed at most once per run.
set -euo pipefail

# Compilers, build tools, the libraries qrcl links and the fonts it draws with.
BUILD_PACKAGES=(
  build-essential g++ ccache cmake ninja-build pkg-config
  libjpeg62-turbo-dev libpng-dev zlib1g-dev liblcms2-dev libexiv2-dev
  libfreetype-dev libfontconfig-dev libharfbuzz-dev libfribidi-dev fonts-dejavu-core fonts-liberation2
)
# What the rest of the library links: the I/O component's formats and
# sources (JPEG 2000, camera raw, FFmpeg with its device layer, downloads,
# scanners), the anti-aliased canvas (cairo) and the window backend (SDL2).
LIBRARY_PACKAGES=(
  libopenjp2-7-dev libraw-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libavdevice-dev
  libcurl4-openssl-dev libcairo2-dev
  libsane-dev
  libsdl2-dev
)
# Test frameworks, the outside tools the interop tests compare against,
# clang for fuzzing, and Google Benchmark; feh is the viewer benchmark's
# peer, xdotool drives the viewer's window by hand under Xvfb.
# Electric Fence puts a guard page after every heap block of a replay.
TEST_PACKAGES=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libtiff-dev libgif-dev
  libjpeg-turbo-progs libtiff-tools netpbm libimage-exiftool-perl
  pngcheck giflib-tools gifsicle imagemagick
  icoutils ghostscript libgs-common qpdf poppler-utils
  dcmtk libopenjp2-tools
  ffmpeg electric-fence openssl python3 python3-pil
  libwmf-bin tidy
  xvfb xauth
  feh xdotool
)

case "${1:-all}" in
  build) PACKAGES=("${BUILD_PACKAGES[@]}") ;;
  all) PACKAGES=("${BUILD_PACKAGES[@]}" "${LIBRARY_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [build|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
