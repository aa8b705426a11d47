#!/usr/bin/env bash
# Installs what is missing, builds qrcl and builds the bundled example gallery.
# The gallery is written to example/output/ (open example/output/index.htm).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QRCL_INI=${QRCL_INI:-$PWD/example/qrcl.ini}
./build/qrcl example/gallery.gdf "$@"
