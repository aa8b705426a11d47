#!/usr/bin/env bash
# Replays every fuzz corpus under the address and undefined-behaviour
# sanitizers: a clang build at -O1 without debug information of the fuzz
# targets alone (each linked with the small replay main, no libFuzzer
# instrumentation) and of the libraries they link, then CTest's
# fuzz_replay_ tests in it. ccache (warm from earlier builds) serves its
# objects; scripts/fuzz.sh builds the libFuzzer programs for fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QRCL_SANITIZED_BUILD_DIR:-build-sanitized}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1" \
  -DQRCL_SANITIZE=ON -DQRCL_REPLAY=ON -DQRCL_TESTS=OFF -DQRCL_BENCH=OFF >/dev/null
targets=$(cmake --build "$BUILD_DIR" --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p')
[[ -n "$targets" ]] || { echo "no fuzz targets"; exit 1; }
cmake --build "$BUILD_DIR" --target $targets
ctest --test-dir "$BUILD_DIR" -R '^fuzz_replay_' --output-on-failure -j "$(nproc)"
