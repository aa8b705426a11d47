#!/usr/bin/env bash
# Configures and builds the project into ./build (or $QRCL_BUILD_DIR). By
# default everything (qrcl, tests, benchmarks); QRCL_TESTS=OFF and
# QRCL_BENCH=OFF leave those out of the configuration, QRCL_GALLERY_ONLY=ON
# configures only qrcl and the libraries it links (the packages of
# scripts/install-deps.sh build suffice), QRCL_TARGET builds one target
# only, QRCL_WERROR=ON makes every compiler warning an error. Extra
# arguments go to the CMake configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QRCL_BUILD_DIR:-build}
# Objects cached by ccache are shared between clones in other folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
# A fresh clone's headers are newer than the compilation: cache them anyway.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${QRCL_BUILD_TYPE:-RelWithDebInfo} \
  -DQRCL_TESTS=${QRCL_TESTS:-ON} -DQRCL_BENCH=${QRCL_BENCH:-ON} -DQRCL_GALLERY_ONLY=${QRCL_GALLERY_ONLY:-OFF} \
  -DQRCL_WERROR=${QRCL_WERROR:-OFF} \
  "$@" >/dev/null
if [[ -n "${QRCL_TARGET:-}" ]]; then
  cmake --build "$BUILD_DIR" --target "$QRCL_TARGET"
else
  cmake --build "$BUILD_DIR"
fi
