#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and
# benchmark. Safe to run again: only missing packages are installed, and the
# package lists are refreshed at most once per run.
set -euo pipefail

PACKAGES=(
  build-essential g++ ccache clang libclang-rt-14-dev cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libtiff-dev libgif-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev liblcms2-dev libexiv2-dev
  libjpeg-turbo-progs libtiff-tools netpbm libimage-exiftool-perl
  pngcheck giflib-tools gifsicle imagemagick
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2
  icoutils ghostscript libgs-common qpdf poppler-utils
  dcmtk libopenjp2-tools libopenjp2-7-dev
  libraw-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libcurl4-openssl-dev ffmpeg openssl python3
  libwmf-bin
)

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
