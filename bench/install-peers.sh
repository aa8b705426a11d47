#!/usr/bin/env bash
# Installs the tools bench/peers.sh compares qrcl with: ImageMagick,
# GraphicsMagick, libvips' vipsthumbnail, Pillow, GNU time (peak memory) and
# hyperfine. Not part of the project's own dependencies. Safe to run again.
set -euo pipefail

PACKAGES=(imagemagick graphicsmagick libvips-tools python3-pil time hyperfine)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
