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
# the files changed since then and those that include them; by default only
# the files of the newest 40 commits are checked (the whole tree costs
# about an hour of CPU time: QRCL_ALONE_ALL=1).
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
# The whole tree costs about an hour of CPU time: this run checks the files
# the newest 40 commits changed (a few CPU-minutes); QRCL_ALONE_ALL=1 checks
# every file, QRCL_ALONE_SINCE=<revision> those changed since then and the
# files that include them.
if [[ "${QRCL_ALONE_ALL:-}" == "1" ]]; then
  python3 scripts/compile-alone.py
elif [[ -n "${QRCL_ALONE_SINCE:-}" ]]; then
  python3 scripts/compile-alone.py --since "$QRCL_ALONE_SINCE"
elif base=$(git rev-parse -q --verify 'HEAD~40' 2>/dev/null); then
  python3 scripts/compile-alone.py --since "$base" --direct
else
  echo "compile-alone: fewer than 40 commits here; run scripts/compile-alone.py by hand"
fi
if [[ "${QRCL_RUN_FUZZ:-}" == "1" ]]; then
  bash scripts/fuzz.sh "${QRCL_FUZZ_SECONDS:-5}"
fi
