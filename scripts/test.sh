#!/usr/bin/env bash
# Installs what is missing (the test, interop, fuzzing and benchmark packages
# besides the build ones), builds everything and runs the whole test suite
# (unit tests, integration tests and the replay of every fuzz corpus).
#
# Then every fuzz corpus is replayed once more under the address and
# undefined-behaviour sanitizers (scripts/replay-sanitized.sh), so a seed
# that trips them fails the run. Fuzzing itself runs only on request
# (QRCL_RUN_FUZZ=1, QRCL_FUZZ_SECONDS per target; scripts/fuzz.sh).
#
# Every source and header is then compiled on its own, syntax only
# (scripts/compile-alone.py), so that no file leans on what the files of
# its unity unit included before it; QRCL_ALONE_SINCE=<revision> checks only
# the files changed since then and those that include them.
#
# Under CI (CI=true) the build leaves out debug information to save time,
# and a compiler warning fails it (GCC's build and clang's sanitized one).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all
if [[ "${CI:-}" == "true" ]]; then
  export QRCL_WERROR=ON
  bash scripts/build.sh -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
else
  # With debug information again, should scripts/example.sh have built here without.
  bash scripts/build.sh -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG"
fi
ctest --test-dir "${QRCL_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
bash scripts/replay-sanitized.sh
python3 scripts/compile-alone.py ${QRCL_ALONE_SINCE:+--since "$QRCL_ALONE_SINCE"}
if [[ "${QRCL_RUN_FUZZ:-}" == "1" ]]; then
  bash scripts/fuzz.sh "${QRCL_FUZZ_SECONDS:-5}"
fi
