#!/usr/bin/env bash
# Replays every fuzz corpus under the address and undefined-behaviour
# sanitizers: a clang build without optimisation or debug information of the
# replay program alone (every fuzz target in one program, no libFuzzer
# instrumentation) and of the libraries it links, then CTest's fuzz_replay_
# tests in it. Without optimisation the sanitizers miss nothing the
# optimiser would have removed, and the build costs a quarter less; the
# corpora are small enough that the slower replay does not matter.
# scripts/fuzz.sh builds the libFuzzer programs for fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QRCL_SANITIZED_BUILD_DIR:-build-sanitized}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-include_file_mtime,include_file_ctime}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0" \
  -DQRCL_SANITIZE=ON -DQRCL_REPLAY=ON -DQRCL_TESTS=OFF -DQRCL_BENCH=OFF -DQRCL_WERROR=${QRCL_WERROR:-OFF} >/dev/null
cmake --build "$BUILD_DIR" --target fuzz_replay
ctest --test-dir "$BUILD_DIR" -R '^fuzz_replay_' --output-on-failure -j "$(nproc)"
