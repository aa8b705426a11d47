#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer (address and
# undefined-behaviour sanitizers on) and runs each for a short time, starting
# from a scratch copy of its seed corpus. Before fuzzing, every committed
# corpus is replayed once under the sanitizers (CTest's fuzz_replay_ tests),
# so a seed that trips them fails the run whatever the fuzzing finds.
# Usage: scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-${QRCL_FUZZ_SECONDS:-15}}
BUILD_DIR=${QRCL_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DQRCL_FUZZ=ON -DQRCL_TESTS=OFF -DQRCL_BENCH=OFF -DQRCL_WERROR=${QRCL_WERROR:-OFF} >/dev/null
targets=$(cmake --build "$BUILD_DIR" --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p')
[[ -n "$targets" ]] || { echo "no fuzz targets"; exit 0; }
cmake --build "$BUILD_DIR" --target $targets
ctest --test-dir "$BUILD_DIR" -R '^fuzz_replay_' --output-on-failure -j "$(nproc)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for t in $targets; do
  name=${t#fuzz_}
  mkdir -p "$scratch/$name"
  if [[ -d tests/fuzz/corpus/$name ]]; then cp -r tests/fuzz/corpus/$name/. "$scratch/$name/"; fi
  echo "== $t for ${SECONDS_EACH}s"
  if ! "$BUILD_DIR/tests/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$scratch/$name-" "$scratch/$name" 2>"$scratch/$name.log"; then
    echo "!! $t failed:"; tail -50 "$scratch/$name.log"
    mkdir -p fuzz-artifacts && cp "$scratch/$name-"* fuzz-artifacts/ 2>/dev/null || true
    status=1
  else
    grep -E '^Done|#[0-9]+.*DONE' "$scratch/$name.log" | tail -1 || true
  fi
done
exit $status
