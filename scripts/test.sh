#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# (unit tests, integration tests and the replay of every fuzz corpus).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
ctest --test-dir "${QRCL_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
