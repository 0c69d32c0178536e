#!/usr/bin/env bash
# Builds everything and runs the whole test suite headless: GL tests on Mesa's llvmpipe through
# SDL's offscreen driver, end-to-end tests of the real program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
bash scripts/build.sh
cd build
ctest --output-on-failure -j2 "$@"
echo "test suite finished in $(( $(date +%s) - start )) s"
