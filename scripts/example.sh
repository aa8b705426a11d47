#!/usr/bin/env bash
# Installs what building qrcl needs, builds qrcl alone (the libraries it
# links and nothing of the viewer half, no tests, no benchmarks;
# scripts/test.sh adds those) and builds the bundled example gallery.
# The gallery is written to example/output/ (open example/output/index.htm).
# qrcl records what it made in the definition file, so it runs on a working
# copy, example/output/gallery.gdf, refreshed whenever example/gallery.gdf
# is newer. Extra arguments (/M, /H) are passed on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build
# Without debug information the first build takes half the time.
QRCL_GALLERY_ONLY=ON QRCL_TESTS=OFF QRCL_BENCH=OFF QRCL_TARGET=qrcl bash scripts/build.sh \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
export QRCL_INI=${QRCL_INI:-$PWD/example/output/qrcl.ini}
mkdir -p example/output
cp -u example/gallery.gdf example/output/gallery.gdf
./build/qrcl example/output/gallery.gdf "$@"
echo "Open example/output/index.htm in a browser."
